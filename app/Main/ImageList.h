#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;

// Pictures of one size cut from a horizontal strip, addressed by index.
class ImageList
{
public:
    ImageList(const QString &stripPath, QSize size);

    QSize size() const { return m_size; }
    int count() const;
    QPixmap picture(int index) const;
    void draw(QPainter &painter, QPoint topLeft, int index) const;

private:
    QPixmap m_strip;
    QSize m_size;
};
