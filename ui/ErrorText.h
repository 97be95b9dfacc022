#pragma once

#include <QString>

// The text of the application's error box: the error's message, with a "." appended when its
// last character sorts after "." (a letter or a digit, for example).
QString errorBoxText(const QString& message);
