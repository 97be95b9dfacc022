/*
 * Combines the stored filter with the caller's folder and asks the open or save question, as the
 * kind set at construction decides.
 */
#include "ui/TFileDialog.h"

TFileDialog::TFileDialog(Kind kind, QObject* parent)
    : QObject(parent)
    , kind_(kind)
{
}

std::optional<QString> TFileDialog::Execute(TDialogs& dialogs, QWidget* parent,
                                            const QString& folder) const
{
    const TDialogs::FileRequest request { Filter, folder };
    return kind_ == Kind::Open ? dialogs.openFileName(parent, request)
                               : dialogs.saveFileName(parent, request);
}
