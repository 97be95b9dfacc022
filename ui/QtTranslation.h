#pragma once

class QCoreApplication;

// Installs Qt's own German texts (file dialogs, standard buttons) whatever the system's
// language, as the whole window is German. False when the translation is not installed.
bool installGermanQtTexts(QCoreApplication& application);
