// The page's files compiled into the program (generated at build time from
// ui/dist, or from a placeholder page when the page has not been built).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace lumacel::host {

struct EmbeddedAsset {
  const char* path;  // "/index.html", "/assets/app.js", ...
  const unsigned char* data;
  size_t size;
};

// Sorted by path.
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace lumacel::host
