// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ExcelExportCalls.h"

#include "Main/PlayerGridModel.h"
#include "automation/SheetText.h"
#include "platform/Errors.h"

namespace {

// A call whose result the export goes on with: it must give an object.
std::unique_ptr<AutomationObject> get(AutomationObject &object, std::u16string_view member,
                                      InvokeKind kind,
                                      std::initializer_list<Argument> arguments = {})
{
    std::unique_ptr<AutomationObject> result = object.call(member, kind, arguments);
    if (!result)
        throw AutomationError::noObject(member);
    return result;
}

void put(AutomationObject &object, std::u16string_view member, Argument value)
{
    object.call(member, InvokeKind::PropertyPut, {&value, 1});
}

// Names the cell as the user finds it in the grid: the player's "№" and name, and the column.
[[noreturn]] void throwCellTooLong(const std::function<QString(int column, int row)> &cellText,
                                   int column, int row)
{
    // A name that is itself too long is cut, so that the message stays readable.
    constexpr qsizetype ShownName = 40;
    QString name = cellText(2, row);
    if (name.size() > ShownName) {
        // The cut never leaves half of a character written in two units.
        const qsizetype cut = name.at(ShownName - 1).isHighSurrogate() ? ShownName - 1 : ShownName;
        name = name.left(cut) + u'…';
    }
    throw Error(QStringLiteral("Игрок № %1 \"%2\", столбец \"%3\": в ячейке больше %4 знаков, "
                               "столько лист не вмещает")
                    .arg(cellText(0, row), name, PlayerGridModel::columnHeader(column))
                    .arg(MostCellUnits));
}

} // namespace

void checkFitsWorksheet(qsizetype players)
{
    if (players > WorksheetRows - 1)
        throw Error(QStringLiteral("Лист вмещает не более %1 игроков; сузьте список поиском.")
                        .arg(WorksheetRows - 1));
}

TextArray streamedGridTexts(int32_t rows, int32_t columns,
                            const std::function<QString(int column, int row)> &cellText,
                            const ExportProgress &progress)
{
    return TextArray(
        rows, columns,
        [cellText, progress, rows, columns](TextArray &window, int32_t first, int32_t count) {
            int32_t r = first;
            for (; r < first + count && !window.full(); ++r) {
                for (int32_t c = 1; c <= columns; ++c) {
                    const QString text = cellText(c - 1, r - 1);
                    // QString counts UTF-16 units, as the worksheet's limit does.
                    if (std::size_t(text.size()) > MostCellUnits)
                        throwCellTooLong(cellText, c - 1, r - 1);
                    appendSheetText(window, {reinterpret_cast<const char16_t *>(text.utf16()),
                                             std::size_t(text.size())});
                }
            }
            // Sheet row r - 1 was the last one read, and row 1 holds the header.
            progress(r - 2, rows - 1);
        });
}

void exportToExcel(AutomationBackend &automation, int32_t rows, int32_t columns,
                   const std::function<QString(int column, int row)> &cellText,
                   const ExportProgress &progress, const std::function<void()> &beforeShowing)
{
    checkFitsWorksheet(qsizetype(rows) - 1);
    const auto excel = automation.create(ExcelApplication);
    const auto application = get(*excel, u"Application", InvokeKind::Method);
    put(*application, u"EnableEvents", false);
    const auto workbooks = get(*excel, u"WorkBooks", InvokeKind::Method);
    const auto workbook = get(*workbooks, u"Add", InvokeKind::Method);

    // The grid's texts are read while the workbook takes them in, so that no copy of the whole
    // view is ever held.
    const TextArray data = streamedGridTexts(rows, columns, cellText, progress);

    const auto firstSheet = get(*workbook, u"WorkSheets", InvokeKind::PropertyGet, {int32_t(1)});
    const auto firstCell =
        get(*firstSheet, u"Cells", InvokeKind::PropertyGet, {int32_t(1), int32_t(1)});
    int32_t lastRow = rows;
    int32_t lastColumn = columns;
    const auto lastSheet = get(*workbook, u"WorkSheets", InvokeKind::PropertyGet, {int32_t(1)});
    const auto lastCell = get(*lastSheet, u"Cells", InvokeKind::PropertyGet,
                              {IntegerRef{&lastRow}, IntegerRef{&lastColumn}});
    const auto rangeSheet = get(*workbook, u"WorkSheets", InvokeKind::PropertyGet, {int32_t(1)});
    const auto range = get(*rangeSheet, u"Range", InvokeKind::PropertyGet,
                           {ObjectRef{firstCell.get()}, ObjectRef{lastCell.get()}});
    put(*range, u"Value", TextArrayRef{&data});

    beforeShowing();
    put(*excel, u"Visible", true);
}
