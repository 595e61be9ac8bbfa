#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a workbook as a strict reader sees it: no XML part holds a number with a decimal
# comma, and openpyxl opens it; prints the first sheet's name and its cells, one row a line.
# Usage: WorkbookCheck.py BOOK.xlsx
# Exits 77 where Debian's python3-openpyxl is missing; Debian's own python3 runs it, for its module.
import re
import sys
import zipfile

try:
    import openpyxl
except ImportError:
    print("SKIP: python3-openpyxl is not installed (scripts/install-deps installs it)")
    sys.exit(77)

path = sys.argv[1]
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
print(sheet.title)
for row in sheet.iter_rows(values_only=True):
    print("\t".join("" if value is None else str(value) for value in row))
