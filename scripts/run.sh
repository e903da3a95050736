#!/usr/bin/env bash
# Builds and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The page is compiled into the program, so it is built first (its packages
# are installed once).
if [ -f ui/package.json ]; then
  (cd ui && { [ -d node_modules ] || npm ci --no-audit --no-fund; } && npm run build)
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMACEL_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
# With no display (DISPLAY and WAYLAND_DISPLAY unset) the viewer serves its
# page on 127.0.0.1 instead and prints the address to open in a browser.
exec build/release/app/lumacel "$@"
