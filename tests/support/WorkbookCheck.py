#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a workbook as a strict reader sees it: no XML part holds a number with a decimal
# comma, and openpyxl opens it; prints the first sheet's name and its cells, one row a line, or
# with --json its cells as JSON: one array per row, a text as a string, a number as a number, an
# empty cell as null and any other cell as an object naming its kind.
# Usage: WorkbookCheck.py [--json] BOOK.xlsx
# Exits 77 where Debian's python3-openpyxl is missing; Debian's own python3 runs it, for its module.
import json
import re
import sys
import zipfile

try:
    import openpyxl
except ImportError:
    print("SKIP: python3-openpyxl is not installed (scripts/install-deps installs it)")
    sys.exit(77)

as_json = sys.argv[1] == "--json"
path = sys.argv[-1]
comma = re.compile(r'="-?[0-9]+,[0-9]+"')
with zipfile.ZipFile(path) as book:
    for name in book.namelist():
        if name.endswith(".xml") or name.endswith(".rels"):
            text = book.read(name).decode("utf-8")
            found = comma.search(text)
            if found:
                print(f"FAIL: {name} holds {found.group(0)}")
                sys.exit(1)

sheet = openpyxl.load_workbook(path).worksheets[0]
if as_json:
    def cell_json(cell):
        if cell.value is None or cell.data_type in ("s", "n"):
            return cell.value
        return {cell.data_type: str(cell.value)}
    print(json.dumps([[cell_json(cell) for cell in row] for row in sheet.iter_rows()]))
    sys.exit(0)
print(sheet.title)
for row in sheet.iter_rows(values_only=True):
    print("\t".join("" if value is None else str(value) for value in row))
