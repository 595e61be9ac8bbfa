// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;

// Pictures of one size cut from a horizontal strip, addressed by index. Where the strip has a
// twin twice as large (name@2x.png, which may wrap into rows), a screen scaled above 100 % gets
// its sharper pictures, drawn in the same logical size.
class ImageList final
{
public:
    ImageList(const QString &stripPath, QSize size);

    QSize size() const { return m_size; }
    int count() const;
    // The picture for this program's screens, with its device pixel ratio set.
    QPixmap picture(int index) const;
    // Both sizes of the picture, for Qt to choose from on each screen.
    QIcon icon(int index) const;
    void draw(QPainter &painter, QPoint topLeft, int index) const;

private:
    QRect sourceRect(int index, int scale) const;

    QPixmap m_strip;
    QPixmap m_strip2x;
    QSize m_size;
};
