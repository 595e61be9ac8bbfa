#include "Main/Main.h"

#include <QApplication>
#include <QTimer>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mercat"));

    // Qt's own dialogs and buttons speak Russian like the rest of the program; the translation
    // is built in, since Windows has no system Qt to load it from.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral(":/translations/qtbase_ru.qm")))
        QApplication::installTranslator(&qtTranslator);

    TFormMercat FormMercat;
    FormMercat.show();

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString path = arguments.at(1);
        QTimer::singleShot(0, &FormMercat, [&FormMercat, path] {
            FormMercat.runCommand([&FormMercat, path] { FormMercat.openMarketList(path); });
        });
    }
    return app.exec();
}
