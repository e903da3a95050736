#!/usr/bin/env bash
# Builds and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMACEL_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -x build/release/app/lumacel ]; then
  exec build/release/app/lumacel "$@"
fi
echo "The viewer window is not part of this build yet; the readers and tests are." >&2
exit 1
