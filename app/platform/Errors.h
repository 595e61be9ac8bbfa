// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <string_view>

// The base of every error whose text the user reads: the commands' wrapper shows its text() in
// the error box.
class Error : public std::exception
{
public:
    explicit Error(const QString &text)
        : m_text(text)
        , m_utf8(text.toUtf8())
    {}

    QString text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// Text that should hold a whole number does not.
class ConversionError final : public Error
{
public:
    using Error::Error;
};

// A file could not be opened or read.
class InputOutputError final : public Error
{
public:
    using Error::Error;
};

// Why the workbook file could not be written; an error of the cells' source is no such error.
class WorkbookFileError final : public Error
{
public:
    using Error::Error;
};

// A failed automation call; text() is what the user reads, code() the failure code (HRESULT).
class AutomationError final : public Error
{
public:
    AutomationError(const QString &text, int32_t code)
        : Error(text)
        , m_code(code)
    {}

    // The object's or the system's description, completed by what failed.
    static AutomationError creation(const QString &description, std::u16string_view progId,
                                    int32_t code);
    static AutomationError unknownMember(std::u16string_view member, int32_t code);
    static AutomationError noObject(std::u16string_view member);

    int32_t code() const { return m_code; }

private:
    int32_t m_code;
};
