#include "crypto/package_decryptor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "crypto/aes.h"
#include "crypto/digest.h"
#include "crypto/package_key.h"
#include "io/memory_file.h"
#include "util/little_endian.h"

namespace lumacel::crypto {

namespace {

constexpr size_t kSegment = 4096;
constexpr size_t kChunk = 256 * kSegment;  // decrypted per write to the memory file
constexpr std::array<uint8_t, 8> kIntegrityKeyBlock = {0x5f, 0xb2, 0xad, 0x01,
                                                       0x0c, 0xb9, 0xe1, 0xf6};
constexpr std::array<uint8_t, 8> kIntegrityValueBlock = {0xa0, 0x67, 0x7f, 0x02,
                                                         0xb2, 0x2c, 0x84, 0x33};

uint64_t round_up(uint64_t n) { return (n + kAesBlock - 1) / kAesBlock * kAesBlock; }

// The integrity key and code an Agile file stores, decrypted with the
// package key.
struct Integrity {
  SecretBytes key;
  SecretBytes expected;
};

Integrity integrity_of(const AgileEncryption& info, std::span<const uint8_t> key) {
  Hasher hasher(info.data.hash);
  AesDecryptor aes(AesMode::Cbc, key);
  const auto field = [&](std::span<const uint8_t> block, const std::vector<uint8_t>& encrypted) {
    const SecretBytes iv = fit_to(hasher.digest({info.data.salt, block}), info.data.block_size);
    SecretBytes plain(encrypted.size());
    aes.decrypt(iv, encrypted, plain.data());
    plain.resize(info.data.hash_size);
    return plain;
  };
  return Integrity{field(kIntegrityKeyBlock, info.encrypted_hmac_key),
                   field(kIntegrityValueBlock, info.encrypted_hmac_value)};
}

std::string io_error(const std::string& text) {
  return "could not hold the decrypted workbook in memory: " + text;
}

}  // namespace

Result<DecryptedPackage, DecryptError> decrypt_package(const EncryptionInfo& info,
                                                       std::span<const uint8_t> key,
                                                       std::span<const uint8_t> stream) {
  if (stream.size() < 8) return fail(corrupt_error("encrypted package is truncated"));
  const uint64_t size = load_u64(stream, 0);
  const std::span<const uint8_t> body = stream.subspan(8);
  if (size > body.size()) {
    return fail(corrupt_error("package size " + std::to_string(size) +
                              " is larger than its " + std::to_string(body.size()) +
                              "-byte stream"));
  }
  const uint64_t needed = round_up(size);
  if (needed > body.size()) return fail(corrupt_error("encrypted package is truncated"));

  auto writer = MemoryFileWriter::create();
  if (!writer) return fail(corrupt_error(io_error(writer.error())));

  const auto* agile = std::get_if<AgileEncryption>(&info);
  AesDecryptor aes(agile ? AesMode::Cbc : AesMode::Ecb, key);
  std::optional<Hasher> iv_hasher;
  std::optional<Integrity> integrity;
  // The integrity code covers the encrypted stream, so it is computed on a
  // thread of its own while this one decrypts: the hash is the slower half
  // by far, and nothing else runs while a workbook is being unlocked.
  std::optional<SecretBytes> code;
  std::jthread integrity_check;
  if (agile) {
    iv_hasher.emplace(agile->data.hash);
    if (!agile->encrypted_hmac_key.empty()) {
      integrity = integrity_of(*agile, key);
      integrity_check = std::jthread([&, hash = agile->data.hash](std::stop_token stop) {
        Hmac hmac(hash, integrity->key);
        // The code covers the whole stream, size and padding included.
        for (uint64_t at = 0; at < stream.size(); at += kChunk) {
          if (stop.stop_requested()) return;
          hmac.update(stream.subspan(at, std::min<uint64_t>(kChunk, stream.size() - at)));
        }
        code = hmac.finish();
      });
    }
  }

  SecretBytes buffer(kChunk);
  std::vector<uint8_t> digest(64);
  uint32_t segment = 0;
  for (uint64_t at = 0; at < needed; at += kChunk) {
    const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kChunk, needed - at));
    const std::span<const uint8_t> in = body.subspan(at, chunk);
    if (agile) {
      for (size_t offset = 0; offset < chunk; offset += kSegment, ++segment) {
        const size_t length = std::min(kSegment, chunk - offset);
        const std::array<uint8_t, 4> number = u32_bytes(segment);
        iv_hasher->digest({agile->data.salt, number}, digest.data());
        // Every hash is at least one AES block long, so the IV is its start.
        aes.decrypt(std::span(digest).first(kAesBlock), in.subspan(offset, length),
                    buffer.data() + offset);
      }
    } else {
      aes.decrypt({}, in, buffer.data());
    }
    const size_t keep = static_cast<size_t>(std::min<uint64_t>(chunk, size - std::min(size, at)));
    auto written = writer->append(buffer.span().first(keep));
    if (!written) return fail(corrupt_error(io_error(written.error())));  // the jthread stops
  }
  if (integrity_check.joinable()) {
    integrity_check.join();
    if (!code || !equal_secret(*code, integrity->expected)) {
      return fail(corrupt_error("the encrypted package fails its integrity check"));
    }
  }
  auto file = std::move(*writer).finish();
  if (!file) return fail(corrupt_error(io_error(file.error())));
  return DecryptedPackage{std::make_shared<const FileHandle>(std::move(*file)), size};
}

}  // namespace lumacel::crypto
