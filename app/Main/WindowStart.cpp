// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "widgets/WindowPlacement.h"

#include <QEvent>
#include <QShowEvent>
#include <QTimer>

namespace {

// Runs an action once, after the first paint of the watched window has reached the screen.
class AfterFirstPaint final : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> action)
        : QObject(window)
        , m_action(std::move(action))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued, so that the window's whole paint is done and shown before the action.
            QTimer::singleShot(0, parent(), m_action);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void TFormMercat::openAfterFirstPaint(const QString &path)
{
    new AfterFirstPaint(this, [this, path] { runCommand([this, path] { openMarketList(path); }); });
}

void TFormMercat::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    fitOnScreen(this);
}
