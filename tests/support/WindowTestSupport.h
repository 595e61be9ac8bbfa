// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/PlayerGrid.h"
#include "Windows1251Encoder.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QModelIndex>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <QtMath>

#include <functional>

// The named child of a window; a test without it cannot go on.
template <typename T> T *childOf(const QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// The text a user reads where Qt shows text of this format: text that looks like markup is
// taken for rich text unless the format says plain text.
inline QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format != Qt::RichText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Answers every message box that shows, keeping what each said; text is the last one's.
class MessageBoxCatcher final : public QObject
{
public:
    struct Box
    {
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        Qt::TextFormat format;
    };

    MessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown.append({box->text(), box->icon(), box->standardButtons(), box->textFormat()});
                text = box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }

    QList<Box> shown;
    QString text;

private:
    QTimer m_timer;
};

// Three players whose columns all differ, so that a value shown in the wrong place shows up;
// the third one comes from a country the game's table does not know.
inline QStringList samplePlayers()
{
    return {
        "100001/Иван "
        "Петров/Россия/Зенит/ЦП/24/61/35/72/95/120/2500/25/10/10/10/10/10/10/10/10/10/5",
        "100002/Пауло "
        "Силва/Голландия/Аякс/ЛФ/27/75/48/81/90/0/4100/10/10/22/10/10/10/10/10/10/31/12",
        "100003/Ким Ли/Атлантида/Звезда/ВР/19/44/15/55/80/0/900/10/10/10/10/10/10/10/10/10/10/3",
    };
}

// Writes a market list as the game does: Windows-1251, CR LF, two header lines, the records
// and the end line.
inline QString writeMarketList(const QTemporaryDir &dir, const QStringList &records,
                               const QString &name = QStringLiteral("market.mkl"),
                               const QString &secondLine = QStringLiteral("Сезон 27, тур 14"))
{
    const QString path = dir.filePath(name);
    QStringList lines = {QStringLiteral("Торнео"), secondLine};
    lines << records << QStringLiteral("-999/");
    const QByteArray bytes = encodeWindows1251(lines.join(QStringLiteral("\r\n")) + "\r\n").value();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The centre of grid cell (column, row), row 1 being the first player row, in the
// coordinates of the grid's viewport.
inline QPoint cellCentre(const PlayerGrid *grid, int column, int row)
{
    return grid->visualRect(grid->model()->index(row - 1, column)).center();
}

// Answers every modal window once it shows, from inside its own event loop, and closes it
// if the answer left it open, so that a failed check cannot leave a test waiting.
class ModalAnswer final : public QObject
{
public:
    explicit ModalAnswer(std::function<void(QWidget *)> answer)
        : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // An answer that waits runs the event loop, and with it this timer again.
            if (m_answering)
                return;
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // The platform makes a shown dialog the active window a moment later, on a busy
            // machine several ticks later; its focus widget is set only then.
            if (QApplication::activeWindow() != modal && ++m_waited < 300)
                return;
            m_waited = 0;
            ++shown;
            m_answering = true;
            m_answer(modal);
            m_answering = false;
            if (modal->isVisible())
                modal->close();
        });
        m_timer.start(10);
    }

    int shown = 0;

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    int m_waited = 0;
    bool m_answering = false;
};

// How an open dialog took Escape and then Enter, both pressed on the widget with the focus.
struct DialogKeys
{
    bool modal = false;
    QString focus;
    bool openAfterEscape = false;
    bool openAfterEnter = true;
};

inline DialogKeys pressEscapeThenEnter(QDialog *dialog)
{
    DialogKeys keys;
    keys.modal = QApplication::activeModalWidget() == dialog &&
                 dialog->windowModality() == Qt::ApplicationModal;
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return keys;
    keys.focus = focus->objectName();
    QTest::keyClick(focus, Qt::Key_Escape);
    keys.openAfterEscape = dialog->isVisible();
    QTest::keyClick(focus, Qt::Key_Return);
    keys.openAfterEnter = dialog->isVisible();
    return keys;
}

// Keeps the text a label had each time it was painted.
class PaintedTexts final : public QObject
{
public:
    explicit PaintedTexts(QLabel *label)
        : m_label(label)
    {
        label->installEventFilter(this);
    }

    QStringList texts;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            texts << m_label->text();
        return false;
    }

private:
    QLabel *m_label;
};

// How far apart two colours are: the sum of their red, green and blue differences.
inline int colourDistance(QColor p, QColor q)
{
    return qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue());
}

// The grid's current cell as the screen shows it, at the screen's pixels.
inline QImage currentCellPicture(const PlayerGrid *grid)
{
    return grid->viewport()->grab(grid->visualRect(grid->currentIndex())).toImage();
}

// How a picture of a cell differs from one of the same cell without the focus: the share of its
// edge, one cell pixel wide, that stands out (by 16 levels or more), and the number of pixels
// inside, clear of the edge, that changed at all; the colour most of the edge's changed pixels
// have, and the one most of them had without the focus, the fill the frame is drawn on.
struct FocusMark
{
    double markedEdge = 0;
    int changedInside = 0;
    QColor colour;
    QColor fill;
};

inline FocusMark focusMark(const QImage &shown, const QImage &without)
{
    const int edge = qCeil(shown.devicePixelRatio());
    const QRect inside = shown.rect().adjusted(edge, edge, -edge, -edge);
    const auto difference = [&](int x, int y) {
        return colourDistance(shown.pixelColor(x, y), without.pixelColor(x, y));
    };
    const auto mostCommon = [](const QHash<QRgb, int> &counts) {
        QRgb most = 0;
        int count = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > count) {
                most = it.key();
                count = it.value();
            }
        }
        return QColor::fromRgba(most);
    };
    FocusMark mark;
    int edgePixels = 0;
    int marked = 0;
    QHash<QRgb, int> colours;
    QHash<QRgb, int> fills;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (!inside.contains(x, y)) {
                ++edgePixels;
                if (difference(x, y) >= 16) {
                    ++marked;
                    ++colours[shown.pixel(x, y)];
                    ++fills[without.pixel(x, y)];
                }
            } else if (inside.adjusted(edge, edge, -edge, -edge).contains(x, y)) {
                mark.changedInside += difference(x, y) > 0;
            }
        }
    }
    mark.markedEdge = edgePixels ? double(marked) / edgePixels : 0;
    mark.colour = mostCommon(colours);
    mark.fill = mostCommon(fills);
    return mark;
}
