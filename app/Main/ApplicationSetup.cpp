// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/ApplicationSetup.h"

#include <QApplication>
#include <QSettings>
#include <QTranslator>

#include <clocale>

void setUpApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Mercat"));
    // Desktops match the window to its menu entry and icon by this name.
    QApplication::setDesktopFileName(QStringLiteral("org.example.Mercat"));

    // Qt took the whole C locale from the environment; libraries that print numbers with
    // printf (the workbook's XML) must write a decimal point, not a Russian comma. Qt's own
    // number, date and time texts come from QLocale and stay Russian.
    std::setlocale(LC_NUMERIC, "C");

    // The program stores no settings; Qt's file dialog would keep its folders, view and columns
    // in the user's QtProject.conf and take them back the next time. Its settings files are
    // looked for under a device, which holds no files: nothing is read, and writing fails.
#ifndef Q_OS_WIN
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
#endif

    // Qt's own dialogs and buttons speak Russian like the rest of the program; the translation
    // is built in, since Windows has no system Qt to load it from. Our corrections of it come
    // last: the translator installed last is searched first.
    for (const char *name : {"qtbase_ru", "qt_corrections_ru"}) {
        auto *translator = new QTranslator(&app);
        if (translator->load(QStringLiteral(":/translations/%1.qm").arg(QLatin1String(name))))
            QApplication::installTranslator(translator);
    }
}
