// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QFont>
#include <QString>
#include <QTextLayout>

class QPainter;
class QRect;

// Draws texts as QPainter::drawText(rect, Qt::AlignHCenter | Qt::AlignTop |
// Qt::TextShowMnemonic, text) does, to the same pixels, but keeps the layout of the texts it
// drew last: drawText lays out and shapes its text anew at every call, which was most of the
// time a repaint of the grid took, and a repaint mostly shows the texts of the one before.
class ShapedTextCache final
{
public:
    void drawCentered(QPainter &painter, const QRect &rect, const QString &text);

private:
    struct ShapedText
    {
        QTextLayout layout;
        // The first line's advance places the text; its natural width and height tell whether
        // drawText would clip it.
        qreal advance = 0;
        qreal width = 0;
        qreal height = 0;
    };

    // A screen of cells shows a few hundred texts; this keeps five screens, about 2 KB the layout
    // of a name, 4 MB in all.
    static constexpr int MostTexts = 2048;

    void forgetOnChange(const QPainter &painter);
    ShapedText *shaped(const QPainter &painter, const QString &text);

    QCache<QString, ShapedText> m_texts{MostTexts};
    QFont m_font;
    int m_dpiX = 0;
    int m_dpiY = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};
