// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

class QLabel;

// How far a long command is, in a status panel that is repainted at once, since the command
// does not return to the event loop: at most every quarter of a second, so that showing it
// costs the command next to nothing.
class ProgressPanel final
{
public:
    static constexpr int IntervalMs = 250;

    explicit ProgressPanel(QLabel *panel, int intervalMs = IntervalMs);

    // Shows what the command does, such as "Чтение файла ...", at once.
    void start(const QString &command);
    // Once the interval has passed since the panel was last painted: shows the command followed
    // by how far it is. howFar is asked only then, so it may take a moment to work out.
    void showIfDue(const std::function<QString()> &howFar);

    // "42 %": done of total, rounded down, so that 100 % means done.
    static QString percentText(qint64 done, qint64 total);

private:
    void show(const QString &text);

    QLabel *m_panel;
    int m_intervalMs;
    QString m_command;
    QElapsedTimer m_shown;
};
