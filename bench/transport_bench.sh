#!/usr/bin/env bash
# Times 1,000 read_window round trips of a 64 x 32 block through serve mode
# (loopback HTTP) and through the window's custom scheme (under Xvfb, timed
# by the page). Builds an optimised configuration that keeps the tests, since
# the window's timing runs through the test hooks.
#   bash bench/transport_bench.sh [CALLS]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=build/transport-bench
if [ -f ui/package.json ] && [ ! -f ui/dist/index.html ]; then
  (cd ui && npm ci --no-audit --no-fund && npm run build)
fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DLUMACEL_TESTS=ON -DLUMACEL_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" --target lumacel gen_workbook lumacel_transport_bench -j 2

WORKBOOK="$BUILD_DIR/transport-bench.xlsx"
[ -f "$WORKBOOK" ] || "$BUILD_DIR/bench/gen_workbook" "$WORKBOOK" 5000 40
"$BUILD_DIR/app/lumacel_transport_bench" "$BUILD_DIR/app/lumacel" "$WORKBOOK" "${1:-1000}"
