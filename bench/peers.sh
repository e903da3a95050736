#!/usr/bin/env bash
# Times lumacel-cli against the readers a user would otherwise pick, as whole
# processes on the same generated workbooks (ROWS x 10 columns, every shape of
# bench/gen_workbook.cpp: a inline strings, b shared strings, c numbers, d the
# mix, e full-precision doubles):
#   lumacel    lumacel-cli cat FILE > /dev/null
#   floor      inflating the sheet part alone (what no reader can beat)
#   ssconvert  Gnumeric's ssconvert writing the sheet as CSV
#   sheetjs    SheetJS (npm xlsx): read the workbook, walk every cell's text
#   openpyxl   openpyxl read-only mode: walk every cell's value
#   libreoffice  LibreOffice headless converting the sheet to CSV
# and prints, per workbook and reader, the median wall time and peak RSS of
# its runs and their ratios to lumacel-cli; then the time from open_file until
# the first 50 rows are readable through read_window.
#
# Usage: bench/peers.sh [--rows "100000 1000000"] [--shapes "a b c d"]
#                       [--readers "lumacel floor ssconvert ..."] [--runs 5]
#                       [--budget SECONDS] [--limit SECONDS] [--skip-install]
# Each reader runs --runs times, except that a reader stops early once its
# runs on one workbook have taken more than --budget seconds (the table says
# how many runs each median is of); a single run longer than --limit seconds
# is stopped and reported as timed out. Installs its peers itself (for the
# benchmark only; the tests need none of them): Debian gnumeric,
# python3-openpyxl, libreoffice-calc-nogui and time, and SheetJS from
# bench/peers/package-lock.json.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build/release
PEERS=$ROOT/bench/peers
WORK=$ROOT/bench/out/peers
ROWS_LIST="100000 1000000"
SHAPES="a b c d e"
READERS="lumacel floor ssconvert sheetjs openpyxl libreoffice"
RUNS=5
BUDGET=300
LIMIT=1200
INSTALL=1
COLS=10

while [ $# -gt 0 ]; do
  case "$1" in
    --rows) ROWS_LIST=$2; shift 2 ;;
    --shapes) SHAPES=$2; shift 2 ;;
    --readers) READERS=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --budget) BUDGET=$2; shift 2 ;;
    --limit) LIMIT=$2; shift 2 ;;
    --skip-install) INSTALL=0; shift ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    *) echo "peers.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

log() { echo "peers.sh: $*" >&2; }

install_peers() {
  log "installing peers"
  apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    gnumeric python3-openpyxl libreoffice-calc-nogui time >/dev/null
  (cd "$PEERS" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}

build() {
  log "building (Release)"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMACEL_TESTS=OFF \
    -DLUMACEL_BENCH=ON >/dev/null
  cmake --build "$BUILD" --target lumacel-cli gen_workbook inflate_floor first_rows -j2 \
    >/dev/null
}

# Debian's interpreter, where python3-openpyxl lives (not a pyenv shim).
PYTHON=/usr/bin/python3
SOFFICE=$(command -v soffice || echo /usr/bin/soffice)
LO_PROFILE=file://$WORK/lo-profile

reader_command() {  # reader file -> the command line, one word per line
  local reader=$1 file=$2
  case "$reader" in
    lumacel) printf '%s\n' "$BUILD/cli/lumacel-cli" cat "$file" ;;
    floor) printf '%s\n' "$BUILD/bench/inflate_floor" "$file" ;;
    ssconvert)
      printf '%s\n' ssconvert --export-type=Gnumeric_stf:stf_csv "$file" "$WORK/csv/ssconvert.csv" ;;
    sheetjs) printf '%s\n' node --max-old-space-size=16384 "$PEERS/sheetjs_walk.js" "$file" ;;
    openpyxl) printf '%s\n' "$PYTHON" "$PEERS/openpyxl_walk.py" "$file" ;;
    libreoffice)
      printf '%s\n' "$SOFFICE" "-env:UserInstallation=$LO_PROFILE" --headless --norestore \
        --convert-to csv --outdir "$WORK/csv" "$file" ;;
  esac
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan";
  else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs reader on file up to RUNS times; prints "runs wall_s rss_mb cpu_s"
# (medians), "0 fail fail fail" when the reader failed, or "0 timeout ..."
# when a run took longer than LIMIT seconds. The wall time is the shell's
# clock around the whole run, to the microsecond (time's own has two
# decimals, too coarse for a run of a few hundredths); it includes starting
# time, nice and timeout, a millisecond or two, the same for every reader.
measure() {
  local reader=$1 file=$2 spent=0 run times=$WORK/times.$reader walls=$WORK/walls.$reader
  local -a command
  mapfile -t command < <(reader_command "$reader" "$file")
  : >"$times"
  : >"$walls"
  for ((run = 1; run <= RUNS; run++)); do
    local status=0 started=$EPOCHREALTIME
    /usr/bin/time -f "%e %M %U %S" -a -o "$times" nice -n 10 timeout --signal=KILL "$LIMIT" \
      "${command[@]}" >/dev/null 2>"$WORK/stderr.$reader" || status=$?
    awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", b - a }' >>"$walls"
    if [ "$status" = 137 ]; then
      log "$reader timed out on $(basename "$file") after $LIMIT s"
      echo "0 timeout timeout timeout"
      return
    elif [ "$status" != 0 ]; then
      log "$reader failed on $(basename "$file"): $(tail -c 300 "$WORK/stderr.$reader")"
      echo "0 fail fail fail"
      return
    fi
    spent=$(awk '{ s += $1 } END { print int(s) }' "$times")
    [ "$spent" -gt "$BUDGET" ] && break
  done
  local runs wall rss cpu
  runs=$(grep -c . "$times")
  wall=$(median <"$walls")
  rss=$(awk '{ print $2 / 1024 }' "$times" | median)
  cpu=$(awk '{ print $3 + $4 }' "$times" | median)
  echo "$runs $wall $rss $cpu"
}

mkdir -p "$WORK/csv"
: >"$WORK/first_rows.txt"
[ "$INSTALL" = 1 ] && install_peers
build

log "load average at start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
# LibreOffice builds its profile on first start; do that outside the timings.
"$SOFFICE" "-env:UserInstallation=$LO_PROFILE" --headless --norestore --terminate_after_init \
  >/dev/null 2>&1 || true

TABLE=$WORK/table.md
{
  echo "| rows | shape | reader | runs | wall s | peak RSS MB | CPU s | wall / lumacel | RSS / lumacel |"
  echo "|---:|---|---|---:|---:|---:|---:|---:|---:|"
} >"$TABLE"

for rows in $ROWS_LIST; do
for shape in $SHAPES; do
  file=$WORK/shape_${shape}_${rows}x${COLS}.xlsx
  if [ ! -s "$file" ]; then
    log "generating $(basename "$file")"
    "$BUILD/bench/gen_workbook" "$file" "$rows" "$COLS" --shape "$shape" >/dev/null
  fi
  our_wall=""
  our_rss=""
  for reader in $READERS; do
    log "timing $reader on $(basename "$file")"
    read -r runs wall rss cpu < <(measure "$reader" "$file")
    if [ "$reader" = lumacel ]; then
      our_wall=$wall
      our_rss=$rss
    fi
    if [ "$wall" = fail ]; then
      echo "| $rows | $shape | $reader | 0 | failed | | | | |" >>"$TABLE"
      continue
    fi
    if [ "$wall" = timeout ]; then
      echo "| $rows | $shape | $reader | 0 | > $LIMIT (stopped) | | | > $(awk -v l="$LIMIT" \
        -v ow="$our_wall" 'BEGIN { printf "%.0f", l / ow }') | |" >>"$TABLE"
      continue
    fi
    awk -v rows="$rows" -v shape="$shape" -v reader="$reader" -v runs="$runs" -v wall="$wall" \
      -v rss="$rss" -v cpu="$cpu" -v ow="$our_wall" -v orss="$our_rss" 'BEGIN {
        wr = (ow > 0) ? sprintf("%.2f", wall / ow) : "-";
        rr = (orss > 0) ? sprintf("%.2f", rss / orss) : "-";
        printf "| %s | %s | %s | %d | %.3f | %.1f | %.2f | %s | %s |\n",
          rows, shape, reader, runs, wall, rss, cpu, wr, rr }' >>"$TABLE"
  done
  first=$("$BUILD/bench/first_rows" "$file" --runs "$RUNS")
  echo "first 50 rows readable after open_file, $(basename "$file"): $first" \
    >>"$WORK/first_rows.txt"
done
done

echo
cat "$TABLE"
echo
cat "$WORK/first_rows.txt"
rm -f "$WORK/first_rows.txt"
