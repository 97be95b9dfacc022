/*
 * Asks for the measures of a 3D print, gives them back as TubeSettings and keeps them in a
 * QSettings group between runs. The boxes hold each number within its limits, so accept has to
 * compare only the tube with the printer's sides, which no single box can do. Stored values pass
 * the same limits when they are read, since the store may hold anything. The scale counts only
 * while it is fixed: read from the boxes or from the store, a free scale comes out as the default
 * of TubeSettings.
 */
#include "ui/ModelOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// pmo-render's limits: a tube of 0.1 to 1000 mm, a printer side of up to 100 m.
constexpr double kMinTube = 0.1;
constexpr double kMaxTube = 1000;
constexpr double kMaxBed = 100000;
constexpr double kMinScale = 0.001;
constexpr double kMaxScale = 1000;

QDoubleSpinBox* spinBox(const char* name, double low, double high, int decimals, double step,
                        double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Range and decimals come before the value, because QDoubleSpinBox bounds and rounds what it
    // is given: with its preset upper limit of 99.99, a side of 200 set first would become 99.99.
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setSingleStep(step);
    box->setValue(value);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// A stored number within the limits, else the default.
double storedNumber(const QSettings& store, const char* key, double fallback, double low,
                    double high)
{
    // A missing key or text that is no number leaves ok false. A number outside the limits is not
    // moved to the nearest one: a stored tube of 5000 gives the default, not 1000.
    bool ok = false;
    const double value = store.value(QString::fromLatin1(key)).toDouble(&ok);
    return ok && std::isfinite(value) && value >= low && value <= high ? value : fallback;
}

} // namespace

ModelOptionsDialog::ModelOptionsDialog(const TubeSettings& start, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ModelOptionsDialog"));
    setWindowTitle(QStringLiteral("3D-Modell speichern"));
    // The decimals also decide what settings returns: a start tube of 2.34 becomes 2.3, and the
    // sides are whole millimetres.
    tube_ = spinBox("Roehre", kMinTube, kMaxTube, 1, 0.5, start.tube, this);
    width_ = spinBox("Breite", 1, kMaxBed, 0, 10, start.bed[0], this);
    depth_ = spinBox("Tiefe", 1, kMaxBed, 0, 10, start.bed[1], this);
    height_ = spinBox("Hoehe", 1, kMaxBed, 0, 10, start.bed[2], this);
    fixedScale_ = new QCheckBox(QStringLiteral("Fester Maßstab"), this);
    fixedScale_->setObjectName(QStringLiteral("FesterMassstab"));
    fixedScale_->setChecked(start.fixedScale);
    scale_ = spinBox("Massstab", kMinScale, kMaxScale, 3, 0.05, start.scale, this);
    scale_->setSuffix(QStringLiteral(" mm je Einheit"));
    // toggled tells only of changes, so the state at the start is set by hand.
    scale_->setEnabled(start.fixedScale);
    connect(fixedScale_, &QCheckBox::toggled, scale_, &QWidget::setEnabled);

    auto* bed = new QHBoxLayout;
    bed->addWidget(width_);
    bed->addWidget(new QLabel(QStringLiteral("×"), this));
    bed->addWidget(depth_);
    bed->addWidget(new QLabel(QStringLiteral("×"), this));
    bed->addWidget(height_);
    auto* scale = new QHBoxLayout;
    scale->addWidget(fixedScale_);
    scale->addWidget(scale_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Röhrendurchmesser:"), tube_);
    form->addRow(QStringLiteral("Druckraum (B × T × H):"), bed);
    form->addRow(QStringLiteral("Maßstab:"), scale);
    // The default scale in the user's number format, as the boxes above show theirs.
    auto* hint = new QLabel(QStringLiteral("Ohne festen Maßstab wird das Modell mit %1 mm je "
                                           "Einheit gebaut und, wenn nötig, verkleinert, bis es "
                                           "in den Druckraum passt.")
                                .arg(locale().toString(TubeSettings {}.scale)),
                            this);
    hint->setObjectName(QStringLiteral("MassstabHinweis"));
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ModelOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

TubeSettings ModelOptionsDialog::settings() const
{
    TubeSettings s;
    s.tube = tube_->value();
    s.bed = { width_->value(), depth_->value(), height_->value() };
    s.fixedScale = fixedScale_->isChecked();
    // Leaves the default scale in place while the box is off, whatever number the disabled scale
    // box still shows.
    if (s.fixedScale)
        s.scale = scale_->value();
    return s;
}

void ModelOptionsDialog::accept()
{
    const TubeSettings s = settings();
    // As pmo-render: the tube must be thinner than every side of the printer's space.
    if (s.tube >= std::min({ s.bed[0], s.bed[1], s.bed[2] })) {
        // Equal counts as too thick, so a tube of 200 with a side of 200 comes here; the dialog
        // stays open with its numbers.
        QMessageBox::warning(this, QStringLiteral("3D-Modell speichern"),
                             QStringLiteral("Die Röhre muss dünner sein als jede Seite des "
                                            "Druckraums."));
        return;
    }
    QDialog::accept();
}

// Each value falls back by itself, so one bad entry costs only that one. They are not compared
// with each other here; accept does that when the user presses OK.
TubeSettings ModelOptionsDialog::remembered(QSettings& store)
{
    TubeSettings s;
    store.beginGroup(QStringLiteral("3D-Modell"));
    s.tube = storedNumber(store, "Roehre", s.tube, kMinTube, kMaxTube);
    s.bed = { storedNumber(store, "Breite", s.bed[0], 1, kMaxBed),
              storedNumber(store, "Tiefe", s.bed[1], 1, kMaxBed),
              storedNumber(store, "Hoehe", s.bed[2], 1, kMaxBed) };
    s.fixedScale = store.value(QStringLiteral("FesterMassstab"), false).toBool();
    if (s.fixedScale)
        s.scale = storedNumber(store, "Massstab", s.scale, kMinScale, kMaxScale);
    store.endGroup();
    return s;
}

void ModelOptionsDialog::remember(QSettings& store, const TubeSettings& s)
{
    // Group and keys must match those in remembered, or the choice is lost at the next start.
    store.beginGroup(QStringLiteral("3D-Modell"));
    store.setValue(QStringLiteral("Roehre"), s.tube);
    store.setValue(QStringLiteral("Breite"), s.bed[0]);
    store.setValue(QStringLiteral("Tiefe"), s.bed[1]);
    store.setValue(QStringLiteral("Hoehe"), s.bed[2]);
    store.setValue(QStringLiteral("FesterMassstab"), s.fixedScale);
    store.setValue(QStringLiteral("Massstab"), s.scale);
    store.endGroup();
}
