// Hash functions and HMAC over OpenSSL's libcrypto, in the few shapes the
// encryption schemes need: one-shot digests of a few pieces, a reusable
// hasher for the long key-derivation loops, and a streaming HMAC for the
// integrity check of a whole package.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "crypto/secret_bytes.h"

typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_md_st EVP_MD;
typedef struct evp_mac_ctx_st EVP_MAC_CTX;

namespace lumacel::crypto {

enum class HashAlgorithm : uint8_t { Md5, Sha1, Sha256, Sha384, Sha512 };

size_t hash_size(HashAlgorithm algorithm);
std::string_view hash_name(HashAlgorithm algorithm);  // "SHA512", as the files spell it

// One hasher, reused for many digests of the same algorithm.
class Hasher {
 public:
  explicit Hasher(HashAlgorithm algorithm);
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;
  ~Hasher();

  size_t size() const { return size_; }
  // The digest of the concatenated pieces, written to out (size() bytes).
  void digest(std::initializer_list<std::span<const uint8_t>> pieces, uint8_t* out);
  SecretBytes digest(std::initializer_list<std::span<const uint8_t>> pieces);

 private:
  size_t size_;
  // Fetched once: a digest started from the library's built-in table looks
  // its implementation up again every time, which doubled the cost of the
  // 100,000-round key derivations.
  EVP_MD* md_;
  EVP_MD_CTX* context_;
};

// HMAC fed in pieces; finish() gives the code (hash_size bytes).
class Hmac {
 public:
  Hmac(HashAlgorithm algorithm, std::span<const uint8_t> key);
  Hmac(const Hmac&) = delete;
  Hmac& operator=(const Hmac&) = delete;
  ~Hmac();

  void update(std::span<const uint8_t> bytes);
  SecretBytes finish();

 private:
  size_t size_;
  EVP_MAC_CTX* context_ = nullptr;
};

}  // namespace lumacel::crypto
