# Reads a workbook with openpyxl in read-only (streaming) mode and walks every
# cell of the first sheet.
import sys

import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1], read_only=True)
sheet = workbook.worksheets[0]
cells = 0
for row in sheet.iter_rows(values_only=True):
    for value in row:
        if value is not None:
            cells += 1
workbook.close()
print(f"{cells} cells")
