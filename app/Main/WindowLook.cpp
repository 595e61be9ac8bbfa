#include "WindowLook.h"

#include <QWidget>

void setWindowLook(QWidget *window)
{
    QFont font;
#ifdef Q_OS_WIN
    // Windows' "MS Sans Serif" is a bitmap font whose sizes step with the scale, so text outgrows
    // the fixed cells; its TrueType twin of the same metrics scales exactly with the window.
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("MS Sans Serif"),
                      QStringLiteral("Liberation Sans")});
#else
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
#endif
    font.setPixelSize(11);
    window->setFont(font);
    QPalette background = window->palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    window->setPalette(background);
}
