#pragma once

#include "ui/TDialogs.h"

#include <QObject>
#include <QString>

#include <optional>

class QWidget;

// One of the window's two file dialogs as the window keeps it: the settings only. The dialog on
// the screen is made through the dialog seam each time it is shown and is gone when it closes.
class TFileDialog : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Open, Save };

    TFileDialog(Kind kind, QObject* parent);

    Kind kind() const { return kind_; }

    // Shows the dialog in the given folder; the chosen full path, or nothing when cancelled.
    std::optional<QString> Execute(TDialogs& dialogs, QWidget* parent, const QString& folder) const;

    // The filter the dialog lists files by; the window sets it before every showing.
    QString Filter;

private:
    Kind kind_;
};
