#!/usr/bin/env python3
"""Differential check of the binary workbook reader against LibreOffice.

For every .xlsb of the corpus, LibreOffice converts the workbook to .xlsx;
then every sheet of both files is read by lumacel-cli (`cat --raw`), so the
binary reader's values are compared with what LibreOffice read from the same
file, through our well-tested XML reader. Prints every disagreeing cell
(numbers compared to 1e-12 relative) and a summary per file.

    python3 bench/xlsb_diff.py [CORPUS_DIR]

Needs LibreOffice (installs libreoffice-calc-nogui when soffice is missing)
and build/release/cli/lumacel-cli (built when missing).
"""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLI = os.path.join(ROOT, "build", "release", "cli", "lumacel-cli")
CORPUS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared", "corpus", "xlsb")
MAX_LINES_PER_SHEET = 15


def ensure_tools():
    if shutil.which("soffice") is None:
        subprocess.run(["apt-get", "install", "-y", "libreoffice-calc-nogui"], check=True)
    if not os.path.exists(CLI):
        subprocess.run(["cmake", "--build", os.path.join(ROOT, "build", "release"),
                        "--target", "lumacel-cli", "-j2"], check=True)


def convert_all(files, out_dir, profile):
    subprocess.run(["soffice", "--headless", "--norestore",
                    "-env:UserInstallation=file://" + profile,
                    "--convert-to", "xlsx", "--outdir", out_dir] + files,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def cli(*args):
    run = subprocess.run([CLI] + list(args), capture_output=True)
    if run.returncode != 0:
        return None, run.stderr.decode("utf-8", "replace").strip()
    return run.stdout.decode("utf-8", "replace"), None


def sheets_of(path):
    out, err = cli("sheets", path)
    if out is None:
        return None, err
    return [line.split("\t")[1] for line in out.splitlines() if line], None


def table(path, index):
    out, err = cli("cat", path, "--sheet", str(index), "--raw")
    if out is None:
        return None, err
    rows = list(csv.reader(io.StringIO(out, newline=""), delimiter="\t"))
    return rows, None


def same(a, b):
    if a == b:
        return True
    try:
        x, y = float(a), float(b)
    except ValueError:
        return False
    return abs(x - y) <= 1e-12 * max(abs(x), abs(y))


def column_name(c):
    name = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name


def compare(ours, theirs):
    diffs = []
    for r in range(max(len(ours), len(theirs))):
        a = ours[r] if r < len(ours) else []
        b = theirs[r] if r < len(theirs) else []
        for c in range(max(len(a), len(b))):
            x = a[c] if c < len(a) else ""
            y = b[c] if c < len(b) else ""
            if not same(x, y):
                diffs.append((column_name(c) + str(r + 1), x, y))
    return diffs


def main():
    ensure_tools()
    files = sorted(os.path.join(CORPUS, f) for f in os.listdir(CORPUS) if f.endswith(".xlsb"))
    work = tempfile.mkdtemp(prefix="xlsb_diff_")
    convert_all(files, work, os.path.join(work, "profile"))
    total_cells = 0
    for path in files:
        base = os.path.splitext(os.path.basename(path))[0]
        converted = os.path.join(work, base + ".xlsx")
        ours_sheets, err = sheets_of(path)
        if ours_sheets is None:
            print(f"{base}: ours fails to open: {err}")
            continue
        if not os.path.exists(converted):
            print(f"{base}: LibreOffice did not convert it")
            continue
        theirs_sheets, err = sheets_of(converted)
        if theirs_sheets != ours_sheets:
            print(f"{base}: sheet lists differ: ours {ours_sheets} LibreOffice {theirs_sheets}")
        count = 0
        # Sheets are paired by name: the sheet list leaves very hidden sheets
        # out, LibreOffice keeps them.
        theirs_index = {n: i for i, n in enumerate(theirs_sheets or [])}
        for i, name in enumerate(ours_sheets):
            if name not in theirs_index:
                print(f"{base} [{name}]: not in LibreOffice's sheets")
                continue
            ours, err1 = table(path, i)
            theirs, err2 = table(converted, theirs_index[name])
            if ours is None or theirs is None:
                print(f"{base} [{name}]: load failed: ours {err1} / LibreOffice {err2}")
                continue
            total_cells += sum(len(r) for r in ours)
            diffs = compare(ours, theirs)
            count += len(diffs)
            for ref, x, y in diffs[:MAX_LINES_PER_SHEET]:
                print(f"{base} [{name}] {ref}: ours {x!r} LibreOffice {y!r}")
            if len(diffs) > MAX_LINES_PER_SHEET:
                print(f"{base} [{name}]: ... {len(diffs) - MAX_LINES_PER_SHEET} more")
        print(f"== {base}: {count} disagreeing cells")
    print(f"cells compared: {total_cells}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
