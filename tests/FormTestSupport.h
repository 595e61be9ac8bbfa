#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QtGlobal>

// The named child of a window; a test without it cannot go on.
template <typename T> T *childOf(const QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// Answers the next message box once it shows, keeping its text.
class MessageBoxCatcher final : public QObject
{
public:
    MessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    QString text;

private:
    QTimer m_timer;
};
