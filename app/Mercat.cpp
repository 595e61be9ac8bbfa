#include "Main/Main.h"

#include <QApplication>
#include <QTranslator>

#include <csignal>

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // Past the file size limit a write then fails with a message instead of killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mercat"));
    // Desktops match the window to its menu entry and icon by this name.
    QApplication::setDesktopFileName(QStringLiteral("org.example.Mercat"));

    // Qt's own dialogs and buttons speak Russian like the rest of the program; the translation
    // is built in, since Windows has no system Qt to load it from.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral(":/translations/qtbase_ru.qm")))
        QApplication::installTranslator(&qtTranslator);

    TFormMercat FormMercat;
    // A list named at start is read once the window is on screen, so its progress shows.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        FormMercat.openAfterFirstPaint(arguments.at(1));
    FormMercat.show();
    return app.exec();
}
