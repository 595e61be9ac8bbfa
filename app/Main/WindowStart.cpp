// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"
#include "Main/PlayerGrid.h"
#include "widgets/WindowPlacement.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QScrollBar>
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

// The window's content, search frame, toolbar and grid, scrolls across in a window narrower than
// least, so that a small screen reaches every control; a window as wide shows no scroll bar and
// looks as the content alone does. The window itself can be as narrow as the style lets it be.
void TFormMercat::scrollContentBelow(QSize least)
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ContentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a tab stop of its own; Tab among the controls still scrolls to the one it reaches.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    QWidget *content = takeCentralWidget();
    content->setMinimumSize(least);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    setCentralWidget(scroll);
    // As low as the content's least height with the scroll bar below it, so that the grid's
    // header and first row show whole whatever the width.
    scroll->setMinimumHeight(least.height() + scroll->horizontalScrollBar()->sizeHint().height());

    // The status bar's panels scroll across with the content, so that a narrow window shows
    // each of them too.
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &TFormMercat::placeStatusPanels);

    // An arrow key that moves the current cell out of sight scrolls the content after it.
    PlayerGrid *players = grid();
    connect(players->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [scroll, players](const QModelIndex &current) {
                const QRect cell = players->visualRect(current);
                if (cell.isEmpty())
                    return;
                // Half the cell on either side of its centre, and the pixel the halves leave out.
                const QPoint centre = players->viewport()->mapTo(scroll->widget(), cell.center());
                scroll->ensureVisible(centre.x(), centre.y(), cell.width() / 2 + 1,
                                      cell.height() / 2 + 1);
            });
}

void TFormMercat::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    fitOnScreen(this);
}
