// Who may talk to serve mode: the server binds the loopback address only,
// and on top of that every request must name the loopback address and our
// port as its Host (so a web page cannot reach us through a name it
// controls), may carry no Origin but our own (so no other page can call us),
// and every command request must present the run's random token.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace lumacel::host {

inline constexpr const char* kTokenHeader = "X-Lumacel-Token";

// 32 lower-case hex characters from the system's random source.
Result<std::string, std::string> make_serve_token();

// Host is "127.0.0.1:PORT" or "localhost:PORT".
bool host_allowed(std::string_view host, uint16_t port);

// No Origin, or exactly "http://" + the request's Host.
bool origin_allowed(const std::optional<std::string>& origin, std::string_view host);

// Compares in time independent of where the two differ.
bool token_matches(std::string_view presented, std::string_view token);

}  // namespace lumacel::host
