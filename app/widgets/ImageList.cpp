// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ImageList.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

QString twiceAsLarge(const QString &path)
{
    QString twin = path;
    return twin.insert(path.lastIndexOf(QLatin1Char('.')), QLatin1String("@2x"));
}

} // namespace

ImageList::ImageList(const QString &stripPath, QSize size)
    : m_strip(stripPath)
    , m_strip2x(twiceAsLarge(stripPath))
    , m_size(size)
{
    // A twin that cannot hold every picture of the strip is not used.
    if (!m_strip2x.isNull() && !sourceRect(count() - 1, 2).isValid())
        m_strip2x = QPixmap();
}

int ImageList::count() const
{
    // The strip is a single row, so another height, or a strip that failed to load, counts as no
    // pictures. A partial picture at the right end is dropped.
    return m_strip.height() == m_size.height() ? m_strip.width() / m_size.width() : 0;
}

QRect ImageList::sourceRect(int index, int scale) const
{
    const QPixmap &strip = scale == 2 ? m_strip2x : m_strip;
    const QSize size = m_size * scale;
    // Each strip's own width sets its columns, so the larger one may wrap into rows: for 16 x 16
    // pictures and a twin 128 wide, index 5 lies at (32, 32).
    const int columns = strip.width() / size.width();
    // A null strip has no columns; returning here also avoids dividing by zero below.
    if (index < 0 || index >= count() || columns == 0)
        return {};
    const QRect rect(QPoint(index % columns * size.width(), index / columns * size.height()), size);
    return strip.rect().contains(rect) ? rect : QRect();
}

QPixmap ImageList::picture(int index) const
{
    // No paint device is known here, so the application's ratio, the highest among the screens,
    // decides.
    const int scale = !m_strip2x.isNull() && qGuiApp->devicePixelRatio() > 1 ? 2 : 1;
    const QRect source = sourceRect(index, scale);
    if (!source.isValid())
        return {};
    QPixmap picture = (scale == 2 ? m_strip2x : m_strip).copy(source);
    // Makes the doubled pixels count as the same logical size.
    picture.setDevicePixelRatio(scale);
    return picture;
}

QIcon ImageList::icon(int index) const
{
    QIcon icon;
    // The icon gets both sizes, and QIcon picks one when drawn; a missing twin yields no valid
    // rectangle and is skipped.
    for (int scale : {1, 2}) {
        const QRect source = sourceRect(index, scale);
        if (!source.isValid())
            continue;
        QPixmap picture = (scale == 2 ? m_strip2x : m_strip).copy(source);
        picture.setDevicePixelRatio(scale);
        icon.addPixmap(picture);
    }
    return icon;
}

void ImageList::draw(QPainter &painter, QPoint topLeft, int index) const
{
    const bool scaled = painter.device()->devicePixelRatioF() > 1;
    const int scale = scaled && !m_strip2x.isNull() ? 2 : 1;
    const QRect source = sourceRect(index, scale);
    if (!source.isValid())
        return;
    // At 150 % the twice-as-large picture is made smaller, which wants smoothing.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    // Also smooths the small picture when it is enlarged for want of a twin. The painter's own
    // setting is put back afterwards.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    // The target is in logical units, so either strip fills the same area.
    painter.drawPixmap(QRect(topLeft, m_size), scale == 2 ? m_strip2x : m_strip, source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}
