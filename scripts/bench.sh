#!/usr/bin/env bash
# Builds the optimised configuration and runs the load benchmark on generated
# workbooks of every shape (see bench/gen_workbook.cpp): a inline strings,
# b shared strings, c numbers, d the mix, e full-precision doubles, and the
# mix as .xlsb; then the legacy .xls form of the mix (LibreOffice converts it;
# at most 65,535 rows).
#   bash scripts/bench.sh [ROWS] [COLS] [RUNS]
# Prints, per workbook, one JSON line of the load benchmark (medians of the
# runs): cells, floor_s (the sheet part inflated and nothing else), load_s,
# ratio, cells_per_s, store_bytes_per_cell, first_rows_ms, peak_rss_mb,
# close_ms, load_cpu_s (the parsing thread's processor time, steadier than the
# wall time on a shared machine); and one of `lumacel-cli cat FILE > /dev/null` as a whole process:
# cat_s and cat_peak_mb (medians). For the .xls, one xls_load line per run.
# Then the mix encrypted with a password against its plain copy
# (bench/decrypt.sh): key_s, decrypt_s, decrypt_mb_s, plain_load_s,
# encrypted_load_s, load_ratio.
# LUMACEL_BENCH_BUILD=DIR measures the programs already built in DIR instead
# (another checkout's build/release, for a before-and-after table);
# LUMACEL_BENCH_XLS=0 and LUMACEL_BENCH_DECRYPT=0 leave those parts out.
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-1000000}
cols=${2:-10}
runs=${3:-5}
build=${LUMACEL_BENCH_BUILD:-build/release}
if [ -z "${LUMACEL_BENCH_BUILD:-}" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLUMACEL_TESTS=OFF -DLUMACEL_BENCH=ON >/dev/null
  cmake --build build/release --target gen_workbook xlsx_load xls_load lumacel-cli
fi
mkdir -p bench/out

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2];
  else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# lumacel-cli cat over the whole sheet, as a user runs it.
cat_wall() {
  local book=$1 times
  times=$(mktemp)
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%e %M" -a -o "$times" nice -n 10 "$build/cli/lumacel-cli" cat "$book" \
      >/dev/null
  done
  printf '{"file":"%s","cat_s":%s,"cat_peak_mb":%s}\n' "$book" \
    "$(awk '{ print $1 }' "$times" | median)" "$(awk '{ print $2 / 1024 }' "$times" | median)"
  rm -f "$times"
}

for shape in a b c d e xlsb; do
  if [ "$shape" = xlsb ]; then
    book="bench/out/shape_d_${rows}x${cols}.xlsb"
    [ -f "$book" ] || "$build/bench/gen_workbook" "$book" "$rows" "$cols" --xlsb
  else
    book="bench/out/shape_${shape}_${rows}x${cols}.xlsx"
    [ -f "$book" ] || "$build/bench/gen_workbook" "$book" "$rows" "$cols" --shape "$shape"
  fi
  nice -n 10 "$build/bench/xlsx_load" "$book" --runs "$runs"
  cat_wall "$book"
done
if [ "${LUMACEL_BENCH_XLS:-1}" = 1 ]; then
  xls_rows=$(( rows < 65535 ? rows : 65535 ))
  xls=$(bash bench/make_xls.sh "$xls_rows" "$cols" "$build")
  for ((i = 0; i < runs; i++)); do nice -n 10 "$build/bench/xls_load" "$xls"; done
  cat_wall "$xls"
fi
if [ "${LUMACEL_BENCH_DECRYPT:-1}" = 1 ]; then
  bash bench/decrypt.sh "bench/out/shape_d_${rows}x${cols}.xlsx"
fi
