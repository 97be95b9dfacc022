#pragma once

#include <QProxyStyle>

// The application's style for a menu bar of a fixed height: its items are no higher than the
// bar, so that none of them moves into the bar's overflow button. The window font's own item
// height is two pixels more than the layout's menu bar.
class MenuBarStyle : public QProxyStyle
{
public:
    MenuBarStyle(int itemHeight, QObject* parent);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    int itemHeight_;
};
