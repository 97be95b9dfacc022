#include "ui/TApplication.h"
#include "ui/Vezodoziri3_U.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails with EFBIG and is reported, instead of ending the
    // program with the unsaved commands.
    std::signal(SIGXFSZ, SIG_IGN);
    TApplication application(argc, argv);
    TForm1 Form1;
    Form1.show();
    return application.exec();
}
