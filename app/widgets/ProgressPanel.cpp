// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ProgressPanel.h"

#include <QLabel>

// Each paint goes through show(), which restarts the clock that showIfDue() checks, so start()
// also holds back the first progress text by one interval.
ProgressPanel::ProgressPanel(QLabel *panel, int intervalMs)
    : m_panel(panel)
    , m_intervalMs(intervalMs)
{}

void ProgressPanel::start(const QString &command)
{
    m_command = command;
    show(command);
}

void ProgressPanel::showIfDue(const std::function<QString()> &howFar)
{
    if (m_shown.isValid() && m_shown.elapsed() < m_intervalMs)
        return;
    show(m_command + u' ' + howFar());
}

QString ProgressPanel::percentText(qint64 done, qint64 total)
{
    // A total of zero or less gives 0 without dividing; 999 of 1000 gives 99, not 100.
    const qint64 percent = total > 0 ? std::clamp<qint64>(done * 100 / total, 0, 100) : 0;
    return QString::number(percent) + QStringLiteral(" %");
}

void ProgressPanel::show(const QString &text)
{
    m_panel->setText(text);
    m_panel->repaint();
    m_shown.start();
}
