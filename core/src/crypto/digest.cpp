#include "crypto/digest.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cassert>
#include <cstdlib>
#include <string>

namespace lumacel::crypto {

namespace {

// The library failing to allocate a few hundred bytes or to run a built-in
// digest is not something input can cause; there is no sane way on.
void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

size_t hash_size(HashAlgorithm algorithm) {
  switch (algorithm) {
    case HashAlgorithm::Md5: return 16;
    case HashAlgorithm::Sha1: return 20;
    case HashAlgorithm::Sha256: return 32;
    case HashAlgorithm::Sha384: return 48;
    case HashAlgorithm::Sha512: break;
  }
  return 64;
}

std::string_view hash_name(HashAlgorithm algorithm) {
  switch (algorithm) {
    case HashAlgorithm::Md5: return "MD5";
    case HashAlgorithm::Sha1: return "SHA1";
    case HashAlgorithm::Sha256: return "SHA256";
    case HashAlgorithm::Sha384: return "SHA384";
    case HashAlgorithm::Sha512: break;
  }
  return "SHA512";
}

Hasher::Hasher(HashAlgorithm algorithm)
    : size_(hash_size(algorithm)),
      md_(EVP_MD_fetch(nullptr, std::string(hash_name(algorithm)).c_str(), nullptr)),
      context_(EVP_MD_CTX_new()) {
  require(md_ != nullptr && context_ != nullptr);
}

Hasher::~Hasher() {
  EVP_MD_CTX_free(context_);
  EVP_MD_free(md_);
}

void Hasher::digest(std::initializer_list<std::span<const uint8_t>> pieces, uint8_t* out) {
  require(EVP_DigestInit_ex2(context_, md_, nullptr) == 1);
  for (std::span<const uint8_t> piece : pieces) {
    require(EVP_DigestUpdate(context_, piece.data(), piece.size()) == 1);
  }
  unsigned int length = 0;
  require(EVP_DigestFinal_ex(context_, out, &length) == 1);
  assert(length == size_);
}

SecretBytes Hasher::digest(std::initializer_list<std::span<const uint8_t>> pieces) {
  SecretBytes out(size_);
  digest(pieces, out.data());
  return out;
}

Hmac::Hmac(HashAlgorithm algorithm, std::span<const uint8_t> key) : size_(hash_size(algorithm)) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  require(mac != nullptr);
  context_ = EVP_MAC_CTX_new(mac);
  EVP_MAC_free(mac);
  require(context_ != nullptr);
  const std::string_view name = hash_name(algorithm);
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(name.data()),
                                       name.size()),
      OSSL_PARAM_construct_end()};
  require(EVP_MAC_init(context_, key.data(), key.size(), params) == 1);
}

Hmac::~Hmac() { EVP_MAC_CTX_free(context_); }

void Hmac::update(std::span<const uint8_t> bytes) {
  require(EVP_MAC_update(context_, bytes.data(), bytes.size()) == 1);
}

SecretBytes Hmac::finish() {
  SecretBytes out(size_);
  size_t length = 0;
  require(EVP_MAC_final(context_, out.data(), &length, out.size()) == 1);
  assert(length == size_);
  return out;
}

}  // namespace lumacel::crypto
