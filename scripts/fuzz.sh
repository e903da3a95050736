#!/usr/bin/env bash
# Fuzzes one target for real with libFuzzer: bash scripts/fuzz.sh TARGET SECONDS
# Starts from the target's seeds; new interesting inputs collect in
# fuzz/corpus-work/TARGET (not committed), crashes in fuzz/corpus-work/crashes.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target name, e.g. fuzz_zip}
seconds=${2:-60}
bash scripts/install-deps.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DLUMACEL_SANITIZE=ON -DLUMACEL_LIBFUZZER=ON -DLUMACEL_TESTS=OFF >/dev/null
cmake --build build/fuzz --target "$target"
mkdir -p "fuzz/corpus-work/$target" fuzz/corpus-work/crashes "fuzz/seeds/$target"
build/fuzz/fuzz/"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix=fuzz/corpus-work/crashes/ \
  "fuzz/corpus-work/$target" "fuzz/seeds/$target"
