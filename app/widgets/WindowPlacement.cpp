// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// What a window that fits its screen keeps: the size it was made with and its least size.
struct Fit
{
    QSize designed;
    QSize least;
};

// The frame as the window system reports it. A frame thicker than its window is one measured
// while the window manager takes the window or gives it back, and is not to be trusted.
std::optional<QMargins> frameMargins(const QWidget *window)
{
    const QMargins frame =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const bool plausible = frame.left() >= 0 && frame.top() >= 0 && frame.right() >= 0 &&
                           frame.bottom() >= 0 && frame.left() + frame.right() < window->width() &&
                           frame.top() + frame.bottom() < window->height();
    return plausible ? std::optional(frame) : std::nullopt;
}

// The client area is placed, not the frame: a position that includes the frame is taken by
// some window managers for the client's own, and by others for the frame's.
void placeCentred(QWidget *window, QMargins frame, const std::optional<Fit> &fit)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return;
    const QRect workArea = screen->availableGeometry();
    if (fit) {
        const qreal ratio = window->devicePixelRatio();
        window->setMinimumSize(fittedSize(fit->least, frame, workArea, ratio));
        window->resize(fittedSize(fit->designed, frame, workArea, ratio));
    }
    const QRect outer = placedFrame(window->size().grownBy(frame), workArea);
    window->setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}

// Places the window again whenever its frame turns out other than the one it was placed with,
// until it is hidden: the frame is known once the window is moved or painted.
class PlaceWhenFramed final : public QObject
{
public:
    static constexpr char Name[] = "placeWhenFramed";

    PlaceWhenFramed(QWidget *window, QMargins placedWith, std::optional<Fit> fit)
        : QObject(window)
        , m_placedWith(placedWith)
        , m_fit(fit)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Hide) {
            deleteLater();
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Paint) &&
                   !(window->windowState() &
                     (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
            // A maximised window's frame changes too, and stays where the window manager put it.
            const std::optional<QMargins> frame = frameMargins(window);
            if (frame && *frame != m_placedWith) {
                m_placedWith = *frame;
                placeCentred(window, *frame, m_fit);
            }
        }
        return false;
    }

private:
    QMargins m_placedWith;
    std::optional<Fit> m_fit;
};

void place(QWidget *window, const std::optional<Fit> &fit)
{
    const QLatin1String name(PlaceWhenFramed::Name);
    // An earlier placement stops watching the window at once and is deleted back in the event loop.
    for (QObject *earlier : window->findChildren<QObject *>(name, Qt::FindDirectChildrenOnly)) {
        window->removeEventFilter(earlier);
        earlier->deleteLater();
    }
    const QMargins frame = frameMargins(window).value_or(QMargins());
    placeCentred(window, frame, fit);
    new PlaceWhenFramed(window, frame, fit);
}

} // namespace

QRect placedFrame(QSize frame, const QRect &workArea)
{
    QRect placed(QPoint(), frame);
    placed.moveCenter(workArea.center());
    placed.moveTopLeft(
        QPoint(std::max(placed.left(), workArea.left()), std::max(placed.top(), workArea.top())));
    return placed;
}

QSize fittedSize(QSize designed, QMargins frame, const QRect &workArea, qreal devicePixelRatio)
{
    // At a fractional scale each side of the frame is rounded on its own, so together they may
    // be a pixel wider than they say.
    const int rounding = devicePixelRatio == std::floor(devicePixelRatio) ? 0 : 1;
    const QSize room = workArea.size().shrunkBy(frame) - QSize(rounding, rounding);
    return designed.boundedTo(room).expandedTo(QSize(1, 1));
}

void centreOnScreen(QWidget *window)
{
    place(window, std::nullopt);
}

void fitOnScreen(QWidget *window)
{
    place(window, Fit{window->size(), window->minimumSize()});
}
