#include "crypto/legacy_encryption.h"

#include <algorithm>
#include <string>

#include "crypto/digest.h"
#include "util/little_endian.h"

namespace lumacel::crypto {

namespace {

constexpr uint32_t kAlgRc4 = 0x6801;

// -------------------------------------------------------------- XOR tables

constexpr std::array<uint16_t, 15> kInitialCode = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C,
                                                   0x0E10, 0xF1CE, 0x313E, 0x1872, 0xE139,
                                                   0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
constexpr std::array<uint8_t, 15> kPadArray = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                               0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
constexpr std::array<uint16_t, 105> kXorMatrix = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B,
    0xC6F7, 0x9DCF, 0x2BBF, 0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375,
    0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40, 0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D,
    0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A, 0xEB23, 0xC667,
    0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68,
    0xF6D0, 0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1,
    0x0D42, 0x1A84, 0x3508, 0x6A10, 0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168,
    0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C, 0x3730, 0x6E60, 0xDCC0, 0xA9A1,
    0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC, 0x1021,
    0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};

uint8_t rotate_left(uint8_t value, int bits) {
  return static_cast<uint8_t>((value << bits) | (value >> (8 - bits)));
}

// The password as the XOR scheme sees it: one byte per character (the low
// byte of its UTF-16 code unit), at most 15 of them.
SecretBytes xor_password_bytes(std::string_view password) {
  const SecretBytes units = utf16le_password(password);
  SecretBytes bytes(units.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = units[2 * i];
  return bytes;
}

uint16_t xor_verifier(std::span<const uint8_t> password) {
  uint16_t verifier = 0;
  const auto step = [&](uint8_t byte) {
    const uint16_t high = (verifier & 0x4000) ? 1 : 0;
    verifier = static_cast<uint16_t>((((verifier << 1) & 0x7FFF) | high) ^ byte);
  };
  for (size_t i = password.size(); i-- > 0;) step(password[i]);
  step(static_cast<uint8_t>(password.size()));
  return static_cast<uint16_t>(verifier ^ 0xCE4B);
}

uint16_t xor_key(std::span<const uint8_t> password) {
  uint16_t key = kInitialCode[password.size() - 1];
  size_t element = kXorMatrix.size() - 1;
  for (size_t i = password.size(); i-- > 0;) {
    uint8_t c = password[i];
    for (int bit = 0; bit < 7; ++bit, --element) {
      if (c & 0x40) key ^= kXorMatrix[element];
      c = static_cast<uint8_t>(c << 1);
    }
  }
  return key;
}

std::array<uint8_t, 16> xor_array(std::span<const uint8_t> password, uint16_t key) {
  std::array<uint8_t, 16> out{};
  std::copy(password.begin(), password.end(), out.begin());
  std::copy_n(kPadArray.begin(), 16 - password.size(), out.begin() + password.size());
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] ^= (i & 1) ? static_cast<uint8_t>(key >> 8) : static_cast<uint8_t>(key);
    out[i] = rotate_left(out[i], 2);
  }
  return out;
}

// -------------------------------------------------------------- RC4 keys

// The binary scheme: MD5 of the password cut to 40 bits, salted sixteen
// times, hashed and cut again.
SecretBytes rc4_binary_base(const LegacyEncryption& e, std::string_view password) {
  const SecretBytes units = utf16le_password(password);
  Hasher md5(HashAlgorithm::Md5);
  SecretBytes h0 = md5.digest({units.span()});
  h0.resize(5);
  SecretBytes buffer;
  for (int i = 0; i < 16; ++i) {
    buffer.append(h0);
    buffer.append(e.salt);
  }
  SecretBytes h1 = md5.digest({buffer.span()});
  h1.resize(5);
  return h1;
}

SecretBytes cryptoapi_base(const LegacyEncryption& e, std::string_view password) {
  const SecretBytes units = utf16le_password(password);
  return Hasher(HashAlgorithm::Sha1).digest({e.salt, units.span()});
}

Result<LegacyEncryption, DecryptError> too_short() {
  return fail(corrupt_error("FILEPASS record is truncated"));
}

Result<LegacyEncryption, DecryptError> parse_cryptoapi(std::span<const uint8_t> p) {
  // p starts at the version; then flags, header size, header, verifier.
  if (p.size() < 12) return too_short();
  const uint32_t header_size = load_u32(p, 8);
  constexpr size_t kVerifier = 4 + 16 + 16 + 4 + 20;
  if (header_size < 32 || header_size > p.size() - 12 || p.size() - 12 - header_size < kVerifier) {
    return fail(corrupt_error("encryption header size " + std::to_string(header_size) +
                              " does not fit the FILEPASS record"));
  }
  const std::span<const uint8_t> header = p.subspan(12, header_size);
  const uint32_t algorithm = load_u32(header, 8);
  uint32_t key_bits = load_u32(header, 16);
  if (algorithm != 0 && algorithm != kAlgRc4) {
    return fail(unsupported_error("CryptoAPI encryption with a cipher other than RC4"));
  }
  if (key_bits == 0) key_bits = 40;
  if (key_bits < 40 || key_bits > 128 || key_bits % 8 != 0) {
    return fail(corrupt_error("RC4 key size " + std::to_string(key_bits) + " is out of range"));
  }
  const std::span<const uint8_t> v = p.subspan(12 + header_size);
  if (load_u32(v, 0) != 16) return fail(corrupt_error("salt size is not 16"));
  if (load_u32(v, 36) != 20) return fail(corrupt_error("verifier hash size is not 20"));
  LegacyEncryption e;
  e.scheme = LegacyScheme::Rc4CryptoApi;
  e.key_bits = key_bits;
  std::copy_n(v.begin() + 4, 16, e.salt.begin());
  std::copy_n(v.begin() + 20, 16, e.encrypted_verifier.begin());
  std::copy_n(v.begin() + 40, 20, e.encrypted_verifier_hash.begin());
  return e;
}

}  // namespace

Result<LegacyEncryption, DecryptError> parse_filepass(std::span<const uint8_t> payload,
                                                      bool biff5) {
  LegacyEncryption e;
  if (biff5) {
    if (payload.size() < 4) return too_short();
    e.xor_key = load_u16(payload, 0);
    e.xor_verifier = load_u16(payload, 2);
    return e;
  }
  if (payload.size() < 2) return too_short();
  const uint16_t type = load_u16(payload, 0);
  if (type == 0) {
    if (payload.size() < 6) return too_short();
    e.xor_key = load_u16(payload, 2);
    e.xor_verifier = load_u16(payload, 4);
    return e;
  }
  if (type != 1) return fail(unsupported_error("encryption type " + std::to_string(type)));
  const std::span<const uint8_t> rest = payload.subspan(2);
  if (rest.size() < 4) return too_short();
  const uint16_t major = load_u16(rest, 0);
  const uint16_t minor = load_u16(rest, 2);
  if (major == 1 && minor == 1) {
    if (rest.size() < 4 + 48) return too_short();
    e.scheme = LegacyScheme::Rc4;
    std::copy_n(rest.begin() + 4, 16, e.salt.begin());
    std::copy_n(rest.begin() + 20, 16, e.encrypted_verifier.begin());
    std::copy_n(rest.begin() + 36, 16, e.encrypted_verifier_hash.begin());
    return e;
  }
  if ((major == 2 || major == 3 || major == 4) && minor == 2) return parse_cryptoapi(rest);
  return fail(unsupported_error("RC4 encryption version " + std::to_string(major) + "." +
                                std::to_string(minor)));
}

Result<LegacyDecryptor, DecryptError> LegacyDecryptor::create(
    const LegacyEncryption& encryption, std::optional<std::string_view> password) {
  LegacyDecryptor d;
  d.scheme_ = encryption.scheme;
  d.key_bytes_ = encryption.key_bits / 8;
  const auto accepts = [&](std::string_view candidate) {
    if (encryption.scheme == LegacyScheme::Xor) {
      const SecretBytes bytes = xor_password_bytes(candidate);
      if (bytes.empty() || bytes.size() > kMaxXorPassword) return false;
      if (xor_verifier(bytes) != encryption.xor_verifier) return false;
      d.xor_array_ = xor_array(bytes, xor_key(bytes));
      return true;
    }
    const bool binary = encryption.scheme == LegacyScheme::Rc4;
    d.base_ = binary ? rc4_binary_base(encryption, candidate) : cryptoapi_base(encryption, candidate);
    Rc4 rc4(d.block_key(0));
    SecretBytes verifier(encryption.encrypted_verifier);
    rc4.apply(verifier.span());
    const size_t hash_size = binary ? 16 : 20;
    SecretBytes hash(std::span(encryption.encrypted_verifier_hash).first(hash_size));
    rc4.apply(hash.span());
    const SecretBytes expected =
        Hasher(binary ? HashAlgorithm::Md5 : HashAlgorithm::Sha1).digest({verifier.span()});
    return equal_secret(expected, hash);
  };
  if (accepts(kDefaultPassword)) return d;
  if (!password) {
    return fail(DecryptError{DecryptErrorKind::NeedsPassword, "password-protected .xls"});
  }
  if (accepts(*password)) return d;
  return fail(DecryptError{DecryptErrorKind::WrongPassword, "That password is not correct"});
}

SecretBytes LegacyDecryptor::block_key(uint32_t block) const {
  const std::array<uint8_t, 4> number = u32_bytes(block);
  if (scheme_ == LegacyScheme::Rc4) {
    return Hasher(HashAlgorithm::Md5).digest({base_.span(), number});
  }
  SecretBytes key = Hasher(HashAlgorithm::Sha1).digest({base_.span(), number});
  key.resize(key_bytes_);
  // A 40-bit key is used as 128 bits with zeros after it.
  if (key_bytes_ == 5) key.resize(16, 0);
  return key;
}

void LegacyDecryptor::decrypt_record(uint64_t payload_offset, size_t declared_size,
                                     std::span<uint8_t> payload, size_t clear_prefix) {
  clear_prefix = std::min(clear_prefix, payload.size());
  if (scheme_ == LegacyScheme::Xor) {
    // The array is indexed from the end of the record onwards.
    uint64_t index = payload_offset + declared_size + clear_prefix;
    for (uint8_t& byte : payload.subspan(clear_prefix)) {
      byte = static_cast<uint8_t>(rotate_left(byte, 3) ^ xor_array_[index % 16]);
      ++index;
    }
    return;
  }
  const std::span<uint8_t> data = payload.subspan(clear_prefix);
  const uint64_t stream_offset = payload_offset + clear_prefix;
  size_t done = 0;
  while (done < data.size()) {
    const uint64_t at = stream_offset + done;
    const auto block = static_cast<uint32_t>(at / kLegacyRc4Block);
    if (!rc4_ || block != block_ || at < position_) {
      rc4_.emplace(block_key(block));
      block_ = block;
      position_ = uint64_t{block} * kLegacyRc4Block;
    }
    rc4_->skip(static_cast<size_t>(at - position_));
    const uint64_t block_end = (uint64_t{block} + 1) * kLegacyRc4Block;
    const size_t length =
        static_cast<size_t>(std::min<uint64_t>(data.size() - done, block_end - at));
    rc4_->apply(data.subspan(done, length));
    position_ = at + length;
    done += length;
  }
}

}  // namespace lumacel::crypto
