#include "ApplicationSetup.h"
#include "Main/Main.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // Past the file size limit a write then fails with a message instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    setUpApplication(app);

    TFormMercat FormMercat;
    // A list named at start is read once the window is on screen, so its progress shows.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        FormMercat.openAfterFirstPaint(arguments.at(1));
    FormMercat.show();
    return app.exec();
}
