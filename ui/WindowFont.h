#pragma once

#include <QFont>

class QWidget;

// The window's font: a condensed sans-serif at 11 pixels in which "li", "nli" and "rw" stay
// legible at this size and every caption and cell text fits the layout's widths.
QFont windowFont();

// Gives the window that font and makes it the application's, so that the menus, message boxes,
// tooltips and dialogs, which are windows of their own, use it as well.
void applyWindowFont(QWidget& window);
