// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ApplicationSetup.h"
#include "Main/Main.h"
#include "platform/CommandLine.h"
#include "table/MemoryReserve.h"
#include "table/ParallelPass.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

// Qt goes on without a thread it could not start, and then lingers without a window.
static QtMessageHandler qtHandler = nullptr;
static bool qtThreadFailed = false;

static void watchThreadStarts(QtMsgType type, const QMessageLogContext &context,
                              const QString &text)
{
    if (text.startsWith(QLatin1String("QThread::start: Thread creation error")))
        qtThreadFailed = true;
    qtHandler(type, context, text);
}

// Ends at once: Qt's thread pool, waiting for a thread that never started, would not let the
// program end otherwise.
[[noreturn]] static void exitAtStart(const char *why)
{
    std::fprintf(stderr, "Mercat: %s\n", why);
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt needs its reserve of memory and threads of its own, or it lingers without a window.
static void checkRoomToRun()
{
    if (qtThreadFailed || !MemoryReserve::canStartThread())
        exitAtStart("Недостаточно памяти или потоков: система не даёт программе запустить поток.");
    if (!MemoryReserve::hold())
        exitAtStart("Недостаточно памяти: программе не хватает памяти, чтобы начать работу.");
}

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // Past the file size limit a write then fails with a message instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    MemoryReserve::setUpMalloc();
    checkRoomToRun();

    // Every argument is the program's own: Qt would take a list named "-reverse" for its option.
    const QString list = marketListArgument(commandLineArguments(argc, argv));
    qtHandler = qInstallMessageHandler(watchThreadStarts);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (!startQtThreadPool(QtPoolThreads))
        qtThreadFailed = true;
    checkRoomToRun();
    setUpApplication(app);

    TFormMercat FormMercat;
    qInstallMessageHandler(qtHandler);
    checkRoomToRun();
    // A list named at start is read once the window is on screen, so its progress shows.
    if (!list.isEmpty())
        FormMercat.openAfterFirstPaint(list);
    FormMercat.show();
    return app.exec();
}
