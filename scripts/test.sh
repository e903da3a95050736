#!/usr/bin/env bash
# Installs what the project needs, builds the test configuration (ASan +
# UBSan) and runs every test. This is the README's test command and all CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The page is compiled into the program, so it is built first.
if [ -f ui/package.json ]; then
  (cd ui && npm ci --no-audit --no-fund && npm run build)
fi

BUILD_DIR=build/test
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DLUMACEL_SANITIZE=ON \
  -DLUMACEL_TESTS=ON
cmake --build "$BUILD_DIR" -j "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
