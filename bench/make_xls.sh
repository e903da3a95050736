#!/usr/bin/env bash
# Makes the legacy-workbook benchmark file: a generated ROWS x COLS .xlsx
# converted to .xls by LibreOffice (installed when missing).
#   bash bench/make_xls.sh [ROWS] [COLS] [BUILD_DIR]
# Prints the path of the .xls.
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-65535}
cols=${2:-20}
build=${3:-build/release}
if ! command -v soffice >/dev/null; then
  apt-get install -y libreoffice-calc-nogui >/dev/null
fi
mkdir -p bench/out
xlsx="bench/out/generated_${rows}x${cols}.xlsx"
xls="bench/out/generated_${rows}x${cols}.xls"
if [ ! -f "$xls" ]; then
  [ -f "$xlsx" ] || "$build/bench/gen_workbook" "$xlsx" "$rows" "$cols" >/dev/null
  profile=$(mktemp -d)
  soffice --headless "-env:UserInstallation=file://$profile" \
    --convert-to xls --outdir bench/out "$xlsx" >/dev/null 2>&1
  rm -rf "$profile"
fi
echo "$xls"
