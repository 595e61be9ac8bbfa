#include "WindowLook.h"

#include <QWidget>

void setWindowLook(QWidget *window)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    window->setFont(font);
    QPalette background = window->palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    window->setPalette(background);
}
