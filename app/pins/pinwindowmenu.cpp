#include "pinwindowmenu.h"

PinWindowMenu::PinWindowMenu(QWidget *parent)
    : PinWindowMarkEdit(parent)
{
}

void PinWindowMenu::setMimeHtml(const QString &html)
{
    if (html.isEmpty())
        windowData().remove(QString::fromLatin1(kMimeHtml));
    else
        windowData().setString(QString::fromLatin1(kMimeHtml), html);
}

void PinWindowMenu::setMimeText(const QString &text)
{
    if (text.isEmpty())
        windowData().remove(QString::fromLatin1(kMimeText));
    else
        windowData().setString(QString::fromLatin1(kMimeText), text);
    dataItem().setMimeText(text);
}

QString PinWindowMenu::mimeHtml() const
{
    return windowData().getString(QString::fromLatin1(kMimeHtml));
}

QString PinWindowMenu::mimeText() const
{
    return windowData().getString(QString::fromLatin1(kMimeText));
}
