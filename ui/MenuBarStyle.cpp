#include "ui/MenuBarStyle.h"

#include <algorithm>

MenuBarStyle::MenuBarStyle(int itemHeight, QObject* parent)
    : itemHeight_(itemHeight)
{
    // The application's style stays the base, whatever it is when the bar is painted.
    setParent(parent);
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& size, const QWidget* widget) const
{
    QSize contents = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuBarItem)
        contents.setHeight(std::min(contents.height(), itemHeight_));
    return contents;
}
