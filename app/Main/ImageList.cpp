#include "ImageList.h"

#include <QPainter>

ImageList::ImageList(const QString &stripPath, QSize size)
    : m_strip(stripPath)
    , m_size(size)
{}

int ImageList::count() const
{
    return m_strip.height() == m_size.height() ? m_strip.width() / m_size.width() : 0;
}

QPixmap ImageList::picture(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_strip.copy(index * m_size.width(), 0, m_size.width(), m_size.height());
}

void ImageList::draw(QPainter &painter, QPoint topLeft, int index) const
{
    if (index < 0 || index >= count())
        return;
    painter.drawPixmap(topLeft, m_strip,
                       QRect(index * m_size.width(), 0, m_size.width(), m_size.height()));
}
