#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

bool installGermanQtTexts(QCoreApplication& application)
{
    // Owned by the application, so it lives as long as the texts are used.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_de"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        translator->deleteLater();
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
