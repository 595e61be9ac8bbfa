#include "WindowPlacement.h"

#include <algorithm>

QRect placedFrame(QSize frame, const QRect &workArea)
{
    QRect placed(QPoint(), frame);
    placed.moveCenter(workArea.center());
    placed.moveTopLeft(
        QPoint(std::max(placed.left(), workArea.left()), std::max(placed.top(), workArea.top())));
    return placed;
}
