// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/Automation.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, as no text of a list holds one.
void appendUtf8(std::string &bytes, std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high and a low surrogate make one character and use up both units: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            else
                c = 0xFFFD;
        }
        // A single unit takes up to three bytes and a pair four, so the text never exceeds three
        // bytes a unit, which append() counts on.
        if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            bytes += char(0xC0 | (c >> 6));
            bytes += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += char(0xE0 | (c >> 12));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        } else {
            bytes += char(0xF0 | (c >> 18));
            bytes += char(0x80 | ((c >> 12) & 0x3F));
            bytes += char(0x80 | ((c >> 6) & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        }
    }
}

} // namespace

// The 2796202 in append()'s error text is 8388608 / 3 rounded down.
static_assert(TextArray::BlockBytes == 8388608, "the error text gives the block's size");

TextArray::TextArray(int32_t rows, int32_t columns)
    : m_rows(rows)
    , m_columns(columns)
    , m_cells(std::make_shared<Cells>())
{}

// Reads nothing yet; the first at() fetches a window. m_cells stays null, as m_window does in the
// other constructor, and the methods tell the two kinds apart by that.
TextArray::TextArray(int32_t rows, int32_t columns, RowSource source)
    : m_rows(rows)
    , m_columns(columns)
    , m_window(std::make_shared<Window>())
{
    m_window->source = std::move(source);
}

std::string_view TextArray::at(int32_t row, int32_t column) const
{
    if (m_window) {
        Window &window = *m_window;
        if (row < 1 || row > m_rows)
            return {};
        if (!window.rows || row < window.first || row >= window.first + window.count) {
            // The window starts at the row asked for and is cut at the array's end: of 10000 rows,
            // a read of row 8193 asks for 1808.
            const int32_t count = std::min(WindowRows, m_rows - row + 1);
            // Freed first, so that two windows are not held at once. Should the source throw, rows
            // stays null and the next read asks again.
            window.rows.reset();
            auto rows = std::make_unique<TextArray>(count, m_columns);
            window.source(*rows, row, count);
            // A source that stopped early, at a full window, leaves the rest to the next one.
            const auto filled = rows->m_cells->ends.size() / std::size_t(std::max(m_columns, 1));
            // At least 1, so that a row the source gave nothing for reads as empty instead of
            // being fetched anew for each column.
            window.count = std::max(int32_t(filled), 1);
            window.rows = std::move(rows);
            window.first = row;
        }
        return window.rows->at(row - window.first + 1, column);
    }
    // Row 2, column 3 of five columns is cell 1 * 5 + 2 = 7.
    const std::size_t i = std::size_t(row - 1) * std::size_t(m_columns) + std::size_t(column - 1);
    const std::vector<uint32_t> &ends = m_cells->ends;
    if (i >= ends.size())
        return {};
    const std::size_t end = ends[i];
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    if (begin == end)
        return {};
    // The last byte names the block, as a cell ending at 8388608 still lies in block 0. If the
    // cell before ended at 8388600 and this one ends at 8388618, it lies in block 1 and starts at
    // 8388608, not at 8388600.
    const std::size_t block = (end - 1) / BlockBytes;
    const std::size_t start = std::max(begin, block * BlockBytes);
    return {m_cells->blocks[block].data() + (start - block * BlockBytes), end - start};
}

void TextArray::append(std::u16string_view prefix, std::u16string_view text)
{
    if (m_window)
        throw AutomationError(QStringLiteral("Ячейки массива читаются из его источника."),
                              AutomationCode::Fail);
    if (m_cells.use_count() > 1)
        m_cells = std::make_shared<Cells>(*m_cells);
    Cells &cells = *m_cells;
    const std::size_t total = std::size_t(m_rows) * std::size_t(m_columns);
    if (cells.ends.size() >= total)
        throw AutomationError(QStringLiteral("Ячеек больше, чем в массиве."),
                              AutomationCode::BadIndex);
    // Up to three bytes for each UTF-16 unit.
    if (prefix.size() + text.size() > BlockBytes / 3)
        throw AutomationError(QStringLiteral("Текст ячейки длиннее 2796202 знаков."),
                              AutomationCode::Fail);
    if (cells.ends.empty())
        cells.ends.reserve(total);

    std::size_t end = cells.ends.empty() ? 0 : cells.ends.back();
    // An empty cell only repeats the end before it, which at() reads as no text.
    if (!prefix.empty() || !text.empty()) {
        const std::size_t most = (prefix.size() + text.size()) * 3;
        std::size_t block = end / BlockBytes;
        // Judged by the longest the text could become: at 8388600 a text of four units may need 12
        // bytes, so it goes to the next block even if it would take only four.
        if (end + most > (block + 1) * BlockBytes) {
            ++block;
            end = block * BlockBytes;
        }
        // The ends are 32-bit. Checked before a block is touched, so a refused text leaves the
        // cells as they were.
        if (end + most > std::numeric_limits<uint32_t>::max())
            throw AutomationError(QStringLiteral("Тексты не помещаются в один массив."),
                                  AutomationCode::Fail);
        if (block == cells.blocks.size())
            cells.blocks.emplace_back();
        std::string &bytes = cells.blocks[block];
        const std::size_t needed = end + most - block * BlockBytes;
        // A block grows as a string does, but never past its size, so that no later block
        // costs a copy of an earlier one and a small array stays small.
        if (needed > bytes.capacity())
            bytes.reserve(std::min(BlockBytes, std::max(needed, 2 * bytes.capacity())));
        // Bytes past the last cell's end belong to no cell; they are cut so that the new text
        // starts where at() will look for it.
        bytes.resize(end - block * BlockBytes);
        // Each part is converted by itself, so a surrogate pair split between prefix and text
        // would become two U+FFFD.
        appendUtf8(bytes, prefix);
        appendUtf8(bytes, text);
        end = block * BlockBytes + bytes.size();
    }
    cells.ends.push_back(uint32_t(end));
}

QString quoted(std::u16string_view name)
{
    return QStringLiteral("\"%1\"").arg(QStringView(name));
}

AutomationError AutomationError::creation(const QString &description, std::u16string_view progId,
                                          int32_t code)
{
    return {description + QStringLiteral(", ProgID: ") + quoted(progId), code};
}

AutomationError AutomationError::unknownMember(std::u16string_view member, int32_t code)
{
    return {
        QStringLiteral("Метод %1 не поддерживается объектом автоматизации.").arg(quoted(member)),
        code};
}

// call() gives null when a member returns no object. The call itself did not fail then, so there
// is no code of its own to pass on.
AutomationError AutomationError::noObject(std::u16string_view member)
{
    return {QStringLiteral("Метод %1 не вернул объект автоматизации.").arg(quoted(member)),
            AutomationCode::Fail};
}
