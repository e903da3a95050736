#include "crypto/package_key.h"

#include <array>

#include "crypto/aes.h"
#include "crypto/digest.h"
#include "util/little_endian.h"

namespace lumacel::crypto {

namespace {

constexpr std::array<uint8_t, 8> kVerifierInputBlock = {0xfe, 0xa7, 0xd2, 0x76,
                                                        0x3b, 0x4b, 0x9e, 0x79};
constexpr std::array<uint8_t, 8> kVerifierValueBlock = {0xd7, 0xaa, 0x0f, 0x6d,
                                                        0x30, 0x61, 0x34, 0x4e};
constexpr std::array<uint8_t, 8> kKeyValueBlock = {0x14, 0x6e, 0x0b, 0xe7,
                                                   0xab, 0xac, 0xd0, 0xd6};
constexpr uint32_t kStandardSpinCount = 50000;

// H0 = H(salt + password), then H(i + H) for i in [0, spin): the iterated
// hash both schemes start from.
SecretBytes iterated_hash(Hasher& hasher, std::span<const uint8_t> salt,
                          std::span<const uint8_t> password, uint32_t spin_count) {
  SecretBytes h = hasher.digest({salt, password});
  std::array<uint8_t, 4> counter{};
  for (uint32_t i = 0; i < spin_count; ++i) {
    counter = u32_bytes(i);
    hasher.digest({counter, h.span()}, h.data());
  }
  return h;
}

SecretBytes decrypt_field(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                          std::span<const uint8_t> encrypted, size_t keep) {
  SecretBytes plain(encrypted.size());
  AesDecryptor(AesMode::Cbc, key).decrypt(iv, encrypted, plain.data());
  plain.resize(keep);
  return plain;
}

Result<SecretBytes, DecryptError> wrong_password() {
  return fail(DecryptError{DecryptErrorKind::WrongPassword, "That password is not correct"});
}

Result<SecretBytes, DecryptError> standard_key(const StandardEncryption& info,
                                               std::string_view password_text) {
  const SecretBytes password = utf16le_password(password_text);
  Hasher sha1(HashAlgorithm::Sha1);
  const SecretBytes h = iterated_hash(sha1, info.salt, password, kStandardSpinCount);
  const std::array<uint8_t, 4> block = u32_bytes(0);
  const SecretBytes final_hash = sha1.digest({h.span(), block});
  SecretBytes pad1(64);
  SecretBytes pad2(64);
  for (size_t i = 0; i < 64; ++i) {
    const uint8_t b = i < final_hash.size() ? final_hash[i] : 0;
    pad1[i] = static_cast<uint8_t>(0x36 ^ b);
    pad2[i] = static_cast<uint8_t>(0x5C ^ b);
  }
  SecretBytes key = sha1.digest({pad1.span()});
  key.append(sha1.digest({pad2.span()}));
  key.resize(info.key_bytes);

  AesDecryptor aes(AesMode::Ecb, key);
  SecretBytes verifier(16);
  aes.decrypt({}, info.encrypted_verifier, verifier.data());
  SecretBytes verifier_hash(32);
  aes.decrypt({}, info.encrypted_verifier_hash, verifier_hash.data());
  verifier_hash.resize(20);
  if (!equal_secret(sha1.digest({verifier.span()}), verifier_hash)) return wrong_password();
  return key;
}

Result<SecretBytes, DecryptError> agile_key(const AgileEncryption& info,
                                            std::string_view password_text) {
  const AgileCipher& cipher = info.password;
  const SecretBytes password = utf16le_password(password_text);
  Hasher hasher(cipher.hash);
  const SecretBytes h = iterated_hash(hasher, cipher.salt, password, info.spin_count);
  const auto block_key = [&](std::span<const uint8_t> block) {
    return fit_to(hasher.digest({h.span(), block}), cipher.key_bytes);
  };
  const SecretBytes iv = fit_to(SecretBytes(cipher.salt), cipher.block_size);

  const SecretBytes input = decrypt_field(block_key(kVerifierInputBlock), iv,
                                          info.encrypted_verifier_hash_input, cipher.salt.size());
  const SecretBytes expected = decrypt_field(block_key(kVerifierValueBlock), iv,
                                             info.encrypted_verifier_hash_value, cipher.hash_size);
  if (!equal_secret(hasher.digest({input.span()}), expected)) return wrong_password();
  return decrypt_field(block_key(kKeyValueBlock), iv, info.encrypted_key_value,
                       info.data.key_bytes);
}

}  // namespace

SecretBytes fit_to(SecretBytes bytes, size_t size) {
  bytes.resize(size, 0x36);
  return bytes;
}

Result<SecretBytes, DecryptError> package_key(const EncryptionInfo& info,
                                              std::string_view password) {
  if (const auto* standard = std::get_if<StandardEncryption>(&info)) {
    return standard_key(*standard, password);
  }
  return agile_key(std::get<AgileEncryption>(info), password);
}

}  // namespace lumacel::crypto
