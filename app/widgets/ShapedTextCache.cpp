// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ShapedTextCache.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

constexpr int CenteredTop = Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;

// drawText gives mnemonics, line breaks, tabs and length variants a meaning of their own: a
// text with any of them is left to it.
bool isPlainText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u' ' || u == u'&' || u == 0x9c || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

} // namespace

void ShapedTextCache::drawCentered(QPainter &painter, const QRect &rect, const QString &text)
{
    if (text.isEmpty() || painter.pen().style() == Qt::NoPen)
        return;
    if (!isPlainText(text)) {
        painter.drawText(rect, CenteredTop, text);
        return;
    }
    forgetOnChange(painter);
    const ShapedText *s = shaped(painter, text);
    // drawText clips only a text that overflows its rectangle, and so both ends of a wide one.
    const bool clip = s->width > rect.width() || s->height > rect.height();
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    s->layout.draw(&painter, QPointF(rect.x() + (rect.width() - s->advance) / 2, rect.y()));
    if (clip)
        painter.restore();
}

void ShapedTextCache::forgetOnChange(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    if (painter.font() == m_font && dpiX == m_dpiX && dpiY == m_dpiY &&
        painter.layoutDirection() == m_direction)
        return;
    m_texts.clear();
    m_font = painter.font();
    m_dpiX = dpiX;
    m_dpiY = dpiY;
    m_direction = painter.layoutDirection();
}

ShapedTextCache::ShapedText *ShapedTextCache::shaped(const QPainter &painter, const QString &text)
{
    if (ShapedText *found = m_texts.object(text))
        return found;
    auto *s = new ShapedText;
    // Laid out as drawText lays out a line that does not wrap.
    s->layout.setText(text);
    s->layout.setFont(QFont(painter.font(), painter.device()));
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    option.setAlignment(Qt::AlignLeft);
    s->layout.setTextOption(option);
    s->layout.setCacheEnabled(true);
    s->layout.beginLayout();
    QTextLine line = s->layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    s->layout.endLayout();
    s->advance = line.horizontalAdvance();
    s->width = line.naturalTextWidth();
    s->height = line.height();
    m_texts.insert(text, s);
    return s;
}
