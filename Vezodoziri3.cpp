#include "ui/QtTranslation.h"
#include "ui/TApplication.h"
#include "ui/Vezodoziri3_U.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and is reported, instead of ending the
    // program with the unsaved commands.
    std::signal(SIGXFSZ, SIG_IGN);
    // A FIFO whose reader stops makes the save fail with EPIPE and a message, instead of ending
    // the program.
    std::signal(SIGPIPE, SIG_IGN);
    TApplication application(argc, argv);
    installGermanQtTexts(application);
    TForm1 Form1;
    // Errors that leave an event handler are shown like the window's own errors.
    application.setDialogs(&Form1.dialogs());
    Form1.show();
    // Command files given on the command line (a double-click in the file manager) are opened
    // as "Öffnen" would open them.
    Form1.openCommandFiles(application.arguments().mid(1));
    const int status = application.exec();
    // The window and its dialogs go before the application does.
    application.setDialogs(nullptr);
    return status;
}
