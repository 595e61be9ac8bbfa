// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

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
