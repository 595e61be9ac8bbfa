// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Late-bound automation: an object is driven by member names, an invoke kind and arguments,
// as COM's IDispatch does.

#include "platform/Errors.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The values are IDispatch's invoke flags; a method call also allows a property get.
enum class InvokeKind : uint16_t
{
    Method = 3,
    PropertyGet = 2,
    PropertyPut = 4,
};

// Texts indexed [1..rows, 1..columns], passed as a two-dimensional automation array. The
// cells are appended row by row as UTF-8 into blocks of bytes, so a million rows cost their
// bytes and four more a cell, and growing never copies what is in. Copies share the cells
// until one of them appends. A streamed array instead reads its cells from a source as a
// reader asks for them, a window of rows at a time, so that even a full sheet costs the memory
// of one window, a few thousand rows or a few MiB, whichever comes first; copies share the
// source.
class TextArray final
{
public:
    // Appends the texts of rows first to first + count - 1 to window, row by row; it may stop
    // after any whole row once the window is full().
    using RowSource = std::function<void(TextArray &window, int32_t first, int32_t count)>;

    TextArray(int32_t rows, int32_t columns);
    // A streamed array; the source must answer for as long as the array is read.
    TextArray(int32_t rows, int32_t columns, RowSource source);

    int32_t rows() const { return m_rows; }
    int32_t columns() const { return m_columns; }
    // The cell's text in UTF-8; a cell not appended yet is empty. A view into a streamed
    // array holds until a cell of another window is asked for.
    std::string_view at(int32_t row, int32_t column) const;
    // Sets the next cell in row order; throws AutomationError past the last cell, when a text
    // is longer than a block, or in a streamed array.
    void append(std::u16string_view text) { append({}, text); }
    // Sets the next cell to prefix followed by text.
    void append(std::u16string_view prefix, std::u16string_view text);

    // True once the cells appended hold a window's bytes.
    bool full() const
    {
        return m_cells && !m_cells->ends.empty() && m_cells->ends.back() >= WindowBytes;
    }

    static constexpr std::size_t BlockBytes = std::size_t(1) << 23;
    static constexpr int32_t WindowRows = 4096;
    static constexpr std::size_t WindowBytes = BlockBytes;

private:
    // A cell lies in one block: ends[i] is where cell i ends, counting through the blocks as
    // if each held BlockBytes, and a cell starts at the end of the one before or, when it did
    // not fit behind it, at the start of its own block.
    struct Cells
    {
        std::vector<std::string> blocks;
        std::vector<uint32_t> ends;
    };
    // The rows of a streamed array read last: count rows from row first on.
    struct Window
    {
        RowSource source;
        int32_t first = 0;
        int32_t count = 0;
        std::unique_ptr<TextArray> rows;
    };

    int32_t m_rows;
    int32_t m_columns;
    std::shared_ptr<Cells> m_cells;
    std::shared_ptr<Window> m_window;
};

class AutomationObject;

// The argument kinds: a Boolean and a 32-bit integer by value; an integer, an object and a
// text array by reference. The referenced values must outlive the call.
struct IntegerRef
{
    int32_t *value;
};
struct ObjectRef
{
    AutomationObject *object;
};
struct TextArrayRef
{
    const TextArray *array;
};
using Argument = std::variant<bool, int32_t, IntegerRef, ObjectRef, TextArrayRef>;

// A handle to one automation object: it owns its reference and releases it when it goes.
class AutomationObject
{
public:
    virtual ~AutomationObject() = default;

    // Invokes a member with positional arguments; for a put the last one is the value.
    // Gives the object the member returns, or null when it returns none.
    virtual std::unique_ptr<AutomationObject> call(std::u16string_view member, InvokeKind kind,
                                                   std::span<const Argument> arguments) = 0;
};

// Where automation objects come from: the system's registry of ProgIDs.
class AutomationBackend
{
public:
    virtual ~AutomationBackend() = default;

    // True when an object is registered under the ProgID; creates nothing.
    virtual bool isInstalled(std::u16string_view progId) = 0;
    virtual std::unique_ptr<AutomationObject> create(std::u16string_view progId) = 0;

    // Where a failure goes that shows only after the call that caused it has returned, such as
    // a program that could not open the workbook handed to it. COM has no such failures.
    using LateFailure = std::function<void(const AutomationError &error)>;
    virtual void reportLateFailures(LateFailure report) { (void)report; }
};

// The ProgID of the spreadsheet program that the export drives.
inline constexpr char16_t ExcelApplication[] = u"Excel.Application";

// The platform's back end: COM on Windows, the workbook object model elsewhere.
std::unique_ptr<AutomationBackend> systemAutomation();

// A member's or a ProgID's name as the error texts show it: in double quotes.
QString quoted(std::u16string_view name);

// The failure codes that both back ends give, with IDispatch's values.
namespace AutomationCode {
constexpr int32_t Fail = int32_t(0x80004005);
constexpr int32_t UnknownName = int32_t(0x80020006);
constexpr int32_t MemberNotFound = int32_t(0x80020003);
constexpr int32_t TypeMismatch = int32_t(0x80020005);
constexpr int32_t BadParamCount = int32_t(0x8002000E);
constexpr int32_t BadIndex = int32_t(0x8002000B);
constexpr int32_t ClassNotRegistered = int32_t(0x80040154);
} // namespace AutomationCode
