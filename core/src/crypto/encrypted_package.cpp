#include "crypto/encrypted_package.h"

#include <string>
#include <thread>
#include <vector>

#include "crypto/package_key.h"

namespace lumacel::crypto {

Result<DecryptedPackage, DecryptError> open_encrypted_package(
    const cfb::CompoundFile& compound, std::optional<std::string_view> password) {
  auto info_stream = compound.read_stream("EncryptionInfo");
  if (!info_stream) return fail(corrupt_error(info_stream.error()));
  auto info = parse_encryption_info(*info_stream);
  if (!info) return fail(std::move(info).error());

  // The package is read while the key is derived (one core hashes, the
  // other copies), at the cost of a wasted read when the password is wrong.
  Result<std::vector<uint8_t>, std::string> stream = fail(std::string());
  std::jthread reading([&] { stream = compound.read_stream("EncryptedPackage"); });

  // A key derivation runs 100,000 hash rounds, so the likelier password goes
  // first: the one typed when there is one, else Excel's built-in default.
  // The other is tried only when the first is refused, so a workbook saved
  // with the default password opens whatever was typed.
  auto key = package_key(*info, password.value_or(kDefaultPassword));
  if (!key && key.error().kind == DecryptErrorKind::WrongPassword) {
    if (!password) {
      return fail(DecryptError{DecryptErrorKind::NeedsPassword, "encrypted workbook"});
    }
    auto by_default = package_key(*info, kDefaultPassword);
    if (by_default) key = std::move(by_default);
  }
  reading.join();
  if (!key) return fail(std::move(key).error());
  if (!stream) return fail(corrupt_error(stream.error()));
  return decrypt_package(*info, *key, *stream);
}

}  // namespace lumacel::crypto
