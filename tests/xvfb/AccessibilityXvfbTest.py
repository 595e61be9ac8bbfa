# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program as a screen reader reads it through AT-SPI: every visible control of the main
window by a name of its own, the grid a table of 14 named columns, the current cell's text after
the arrow keys, one activation at start, no cell announced while a search field has the focus
(at start and after F7, F2 and F5), and the player count's change sent.
Usage: AccessibilityXvfbTest.py PATH-TO-Mercat MARKET-LIST (under OnXvfb.sh and AtSpiSession.sh)"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import pyatspi  # noqa: E402
from AtSpiProgram import Program, descendants, find, showing  # noqa: E402

CONTROLS = ["combo box", "spin button", "push button", "table"]
NAMES = sorted(
    ["Позиция", "Страна", "Клуб", "Игроки",
     "Очистить", "Открыть", "Сортировка", "Поиск", "Экспорт", "Статистика", "Выход", "О программе"]
    + [f"{label}, {end}" for label in ["Возраст", "Талант", "Сила", "Здоровье", "Цена", "ЗП", "Тур"]
       for end in ["минимум", "максимум"]])
HEADERS = ["№", "П", "Имя", "", "Страна", "Клуб", "Воз", "Тал", "Сил", "Зд", "СВ", "Цена", "ЗП",
           "Тур"]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"FAIL: {what}")


def cells_focused(program):
    return [e for e in program.events
            if e.type == "object:state-changed:focused" and e.detail1 and e.role == "table cell"]


def main():
    executable, market = sys.argv[1:3]
    log = tempfile.TemporaryFile()
    program = Program([executable, market], log)
    try:
        run(program)
    finally:
        program.end()
        if failures:
            log.seek(0)
            sys.stdout.write(log.read().decode(errors="replace"))
    sys.exit(1 if failures else 0)


def run(program):
    window = program.window("Меркат")
    grid = program.wait_for(lambda: next((o for o in descendants(window) if o.getRoleName() ==
                                          "table" and o.queryTable().nRows > 1), None),
                            30, "the list in the grid")
    program.pump(2)

    controls = [o for o in descendants(window) if o.getRoleName() in CONTROLS and showing(o)]
    names = sorted(o.name for o in controls)
    check(names == NAMES, f"the visible controls are named {names}, not {NAMES}")

    table = grid.queryTable()
    check(grid.name == "Игроки", f"the grid is named {grid.name!r}")
    headers = [table.getColumnDescription(c) for c in range(table.nColumns)]
    check(headers == HEADERS, f"the grid's columns are {headers}")
    check(table.nRows == 500, f"the grid has {table.nRows} rows")
    check(table.getAccessibleAt(0, 3).name == "Германия",
          f"the first flag cell reads {table.getAccessibleAt(0, 3).name!r}")
    check(not cells_focused(program), f"a cell was announced at start: {cells_focused(program)}")
    activations = [e for e in program.events if e.type == "window:activate"]
    check(len(activations) == 1, f"the window was activated {len(activations)} times at start")

    # A search field has the focus: the commands leave it there, and announce no cell.
    field = find(window, "spin button", "Возраст, минимум")
    program.click(field)
    program.wait_for(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10, "the field's focus")
    program.key("ctrl+a")
    program.key("3", "0")
    program.events.clear()
    for key in ["F7", "F2", "F5"]:
        program.key(key)
        program.pump(1.5)
        if key == "F7":
            counts = [e for e in program.events
                      if e.type == "object:property-change:accessible-name" and e.role == "label"
                      and e.name.startswith("Игроков: ")]
            check(counts and counts[-1].name != "Игроков: 500",
                  f"the player count's change after F7 was not sent: {program.events}")
    check(not cells_focused(program),
          f"a cell was announced while a field had the focus: {cells_focused(program)}")
    check(field.getState().contains(pyatspi.STATE_FOCUSED), "the field lost the focus")

    # The grid with the focus reads each cell the arrows move to.
    program.click(table.getAccessibleAt(0, 2))
    program.pump(1)
    for key, row, column in [("Down", 1, 2), ("Down", 2, 2), ("Right", 2, 3), ("Right", 2, 4)]:
        program.events.clear()
        program.key(key)
        program.wait_for(lambda: cells_focused(program), 10, f"a cell read after {key}")
        expected = table.getAccessibleAt(row, column).name
        heard = cells_focused(program)[-1].name
        check(expected and heard == expected, f"after {key} the cell read {heard!r}, not {expected!r}")


if __name__ == "__main__":
    main()
