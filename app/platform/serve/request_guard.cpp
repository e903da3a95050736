#include "platform/serve/request_guard.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace lumacel::host {

Result<std::string, std::string> make_serve_token() {
  unsigned char random[16];
  size_t filled = 0;
  while (filled < sizeof random) {
    const ssize_t n = ::getrandom(random + filled, sizeof random - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("cannot make a token: ") + std::strerror(errno));
    }
    filled += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char byte : random) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0x0f];
  }
  return token;
}

bool host_allowed(std::string_view host, uint16_t port) {
  const size_t colon = host.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name = host.substr(0, colon);
  const std::string_view port_text = host.substr(colon + 1);
  return (name == "127.0.0.1" || name == "localhost") && port_text == std::to_string(port);
}

bool origin_allowed(const std::optional<std::string>& origin, std::string_view host) {
  if (!origin) return true;
  return *origin == "http://" + std::string(host);
}

bool token_matches(std::string_view presented, std::string_view token) {
  if (presented.size() != token.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < token.size(); ++i) {
    difference |= static_cast<unsigned char>(presented[i] ^ token[i]);
  }
  return difference == 0;
}

}  // namespace lumacel::host
