#!/usr/bin/env python3
"""Differential check of the legacy .xls reader against xlrd.

For every .xls of the shared corpus (xls/ and odd/), compares each cell our
reader gives (xls_load --dump) with what xlrd reads, and prints every
disagreement. Not a test: its findings are read by a person.

    python3 bench/xls_diff.py [XLS_LOAD_BINARY]
"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CORPUS = os.path.join(ROOT, "..", "shared", "corpus")


def ensure_xlrd():
    # Debian's package lives under the system interpreter's dist-packages,
    # which another python3 on the PATH may not search.
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import xlrd  # noqa: F401
    except ImportError:
        subprocess.run(["apt-get", "install", "-y", "python3-xlrd"], check=True,
                       stdout=subprocess.DEVNULL)
    import xlrd
    return xlrd


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def ours(binary, path):
    run = subprocess.run([binary, "--dump", path], capture_output=True, text=True,
                         errors="replace")
    if run.returncode != 0:
        return {"error": "exit %d: %s" % (run.returncode, run.stderr.strip())}
    sheets, error = {}, None
    for line in run.stdout.split("\n"):
        if not line:
            continue
        parts = line.split("\t")
        if parts[0] == "ERROR":
            error = parts[1]
        elif parts[0] == "SHEET":
            sheets.setdefault(unescape(parts[1]), {})
        elif parts[0] == "SHEETERROR":
            sheets[unescape(parts[1])] = {"error": parts[2]}
        else:
            name, row, col, kind, value = parts[0], int(parts[1]), int(parts[2]), parts[3], \
                "\t".join(parts[4:])
            value = float(value) if kind in "nd" else unescape(value)
            sheets.setdefault(unescape(name), {})[(row, col)] = (kind, value)
    return {"error": error, "sheets": sheets}


def theirs(xlrd, path):
    try:
        book = xlrd.open_workbook(path, on_demand=False)
    except Exception as e:  # xlrd raises many kinds
        return {"error": "%s: %s" % (type(e).__name__, e)}
    sheets = {}
    for sheet in book.sheets():
        cells = {}
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    cells[(r, c)] = ("s", cell.value)
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    cells[(r, c)] = ("n", float(cell.value))
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    # Ours keeps a date as the serial saved, in the
                    # workbook's own date system, as xlrd gives it.
                    cells[(r, c)] = ("n", float(cell.value))
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    cells[(r, c)] = ("b", "1" if cell.value else "0")
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    cells[(r, c)] = ("e", xlrd.error_text_from_code.get(cell.value, "?"))
        sheets[sheet.name] = cells
    return {"error": None, "sheets": sheets}


def same(a, b):
    if a[0] != b[0]:
        return False
    if a[0] in "nd":
        return a[1] == b[1] or (math.isnan(a[1]) and math.isnan(b[1]))
    return a[1] == b[1]


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        ROOT, "build", "xls-release", "bench", "xls_load")
    xlrd = ensure_xlrd()
    files = []
    for folder in ("xls", "odd"):
        base = os.path.join(CORPUS, folder)
        files += [os.path.join(base, f) for f in sorted(os.listdir(base))
                  if f.lower().endswith(".xls")]
    total_cells = total_diffs = 0
    for path in files:
        name = os.path.relpath(path, CORPUS)
        a, b = ours(binary, path), theirs(xlrd, path)
        if a["error"] or b["error"]:
            if a["error"] and b["error"]:
                print("%s: both refuse (ours: %s | xlrd: %s)" % (name, a["error"], b["error"]))
            else:
                print("%s: DISAGREE on opening (ours: %s | xlrd: %s)" % (
                    name, a["error"] or "opens", b["error"] or "opens"))
                total_diffs += 1
            continue
        diffs = []
        for sheet, their_cells in b["sheets"].items():
            our_cells = a["sheets"].get(sheet)
            if our_cells is None:
                diffs.append("sheet %r missing in ours" % sheet)
                continue
            for key in sorted(set(their_cells) | set(our_cells)):
                x, y = our_cells.get(key), their_cells.get(key)
                total_cells += 1
                if x is None or y is None or not same(x, y):
                    diffs.append("%s!R%dC%d ours=%r xlrd=%r" % (sheet, key[0] + 1, key[1] + 1,
                                                                 x, y))
        extra = [s for s in a["sheets"] if s not in b["sheets"]]
        status = "ok" if not diffs else "%d differences" % len(diffs)
        print("%s: %s%s" % (name, status,
                            " (sheets only ours lists: %s)" % extra if extra else ""))
        for d in diffs[:15]:
            print("    " + d)
        if len(diffs) > 15:
            print("    ... %d more" % (len(diffs) - 15))
        total_diffs += len(diffs)
    print("compared %d cells, %d disagreements" % (total_cells, total_diffs))


if __name__ == "__main__":
    main()
