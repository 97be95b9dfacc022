#include "ui/WindowFont.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

QFont windowFont()
{
    // Roboto Condensed is narrow enough for the layout's widths, and with full hinting every
    // stem of "l", "i" and "r" gets a whole pixel of its own where the narrow faces blur "li"
    // into one grey column or draw "rw" as "nw".
    QFont font(QStringLiteral("Roboto Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void applyWindowFont(QWidget& window)
{
    const QFont font = windowFont();
    QApplication::setFont(font);
    QToolTip::setFont(font);
    window.setFont(font);
}
