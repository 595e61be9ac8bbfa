// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/Main.h"
#include "WindowTestSupport.h"

#include <QAbstractItemModelTester>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The main window a window test works on, shown and, where the platform does so, active. A test
// class derives from it; a class whose window needs more before it shows declares its own init()
// and calls showForm(). The file dialog never shows: it answers m_dialogAnswer, empty as if
// cancelled, and counts.
class WindowTestFixture : public QObject
{
    Q_OBJECT

public:
    // Each test function gets a window of its own, or all share the one that initTestCase() of
    // the test class shows, for tests that look at where a window manager put it.
    enum class Lifetime
    {
        TestFunction,
        TestCase
    };

    explicit WindowTestFixture(Lifetime lifetime = Lifetime::TestFunction)
        : m_lifetime(lifetime)
    {}

protected:
    // A new main window in place of the last; prepare runs on it before it shows.
    void showForm(const std::function<void(TFormMercat &form)> &prepare = {});
    // Opens the market list at path through "Открыть" (F3), as if chosen in the file dialog.
    void open(const QString &path);
    template <typename T> T *child(const QString &name) const
    {
        return childOf<T>(m_form.get(), qPrintable(name));
    }

    std::unique_ptr<TFormMercat> m_form;
    // Checks every change of the grid's model against the rules of Qt's item models.
    std::unique_ptr<QAbstractItemModelTester> m_modelTester;
    QString m_dialogAnswer;
    int m_dialogCalls = 0;

protected slots:
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    Lifetime m_lifetime;
};
