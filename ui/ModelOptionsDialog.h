#pragma once

#include "writers/TubeSettings.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QSettings;

// What "3D-Modell speichern" asks before an STL or 3MF is made, as pmo-render's --tube, --bed
// and --scale: the tube's diameter, the printer's space and, if wished, a fixed scale.
class ModelOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ModelOptionsDialog(const TubeSettings& start, QWidget* parent = nullptr);

    TubeSettings settings() const;

    // The settings chosen last, kept between starts; pmo-render's defaults the first time.
    static TubeSettings remembered(QSettings& store);
    static void remember(QSettings& store, const TubeSettings& settings);

public slots:
    void accept() override;

private:
    QDoubleSpinBox* tube_ = nullptr;
    QDoubleSpinBox* width_ = nullptr;
    QDoubleSpinBox* depth_ = nullptr;
    QDoubleSpinBox* height_ = nullptr;
    QCheckBox* fixedScale_ = nullptr;
    QDoubleSpinBox* scale_ = nullptr;
};
