// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowTestFixture.h"

#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"

#include <QAction>
#include <QGuiApplication>
#include <QTest>

// Shows a new main window, with a tester on its grid's model and a file dialog that answers from
// m_dialogAnswer, and opens lists in it. Under Lifetime::TestFunction init() and cleanup() make
// and destroy it around each test; otherwise the test class calls showForm() itself and
// cleanupTestCase() ends the window.
void WindowTestFixture::showForm(const std::function<void(TFormMercat &form)> &prepare)
{
    // The tester watches the old form's model, so it goes before the assignment below destroys
    // that form.
    m_modelTester.reset();
    m_form = std::make_unique<TFormMercat>();
    m_modelTester = std::make_unique<QAbstractItemModelTester>(
        m_form->grid()->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_dialogAnswer.clear();
    m_dialogCalls = 0;
    m_form->askMarketListFile = [this](QWidget *) {
        ++m_dialogCalls;
        return m_dialogAnswer;
    };
    if (prepare)
        prepare(*m_form);
    m_form->show();
    // Qt's offscreen and Windows platforms activate a shown window; on an X server only a window
    // manager does, and there may be none.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    else
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void WindowTestFixture::open(const QString &path)
{
    m_dialogAnswer = path;
    childOf<QAction>(m_form.get(), "NOpen")->trigger();
}

void WindowTestFixture::init()
{
    if (m_lifetime == Lifetime::TestFunction)
        showForm();
}

void WindowTestFixture::cleanup()
{
    if (m_lifetime == Lifetime::TestFunction)
        cleanupTestCase();
}

void WindowTestFixture::cleanupTestCase()
{
    m_modelTester.reset();
    m_form.reset();
}
