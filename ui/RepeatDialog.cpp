/*
 * Asks how many of the last commands to repeat and how often, and tells below the fields at every
 * change what that would add or why it cannot be done. Both that line and accept judge the typed
 * text through request, so they follow the same rules. The arrow keys are caught by an event
 * filter and rewrite a field's text, which sets off the same update as typing. The chosen
 * repetition is kept only when the dialog is accepted with valid fields.
 */
#include "ui/RepeatDialog.h"

#include "ui/TDialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

QLineEdit* makeCountEdit(const char* name, std::uint64_t value, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Wide enough for a count of eight digits; longer ones scroll.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QString addedText(std::uint64_t added)
{
    return added == 1 ? QStringLiteral("fügt 1 Befehl an")
                      : QStringLiteral("fügt %1 Befehle an").arg(added);
}

} // namespace

RepeatDialog::RepeatDialog(TDialogs& dialogs, std::size_t listLength, std::size_t start,
                           std::uint64_t room, QWidget* parent)
    : QDialog(parent)
    , dialogs_(dialogs)
    , listLength_(listLength)
    , room_(room)
{
    setObjectName(QStringLiteral("WiederholenDialog"));
    setWindowTitle(QStringLiteral("Wiederholen"));

    auto* line = new QHBoxLayout;
    auto* before = new QLabel(QStringLiteral("Die &letzten"), this);
    // The inner max keeps the upper bound at 1 for an empty list, since std::clamp needs its
    // bounds in order. With 12 commands a start of 50 gives 12 and a start of 0 gives 1.
    anzahl_ = makeCountEdit("EditAnzahl",
                            std::clamp<std::size_t>(start, 1, std::max<std::size_t>(listLength, 1)),
                            this);
    // The label's marked letter moves the focus to its buddy: Alt+L here, Alt+M for the other
    // field.
    before->setBuddy(anzahl_);
    auto* middle = new QLabel(QStringLiteral("Befehle"), this);
    mal_ = makeCountEdit("EditMal", 1, this);
    auto* after = new QLabel(QStringLiteral("-&mal wiederholen"), this);
    after->setBuddy(mal_);
    line->addWidget(before);
    line->addWidget(anzahl_);
    line->addWidget(middle);
    // "3-mal" reads as one word.
    auto* times = new QHBoxLayout;
    times->setSpacing(0);
    times->addWidget(mal_);
    times->addWidget(after);
    line->addLayout(times);

    result_ = new QLabel(QString(), this);
    result_->setObjectName(QStringLiteral("LabelErgebnis"));

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setObjectName(QStringLiteral("ButtonOK"));
    abbrechen_ = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    abbrechen_->setObjectName(QStringLiteral("ButtonAbbrechen"));
    // Enter in either field presses "OK"; Escape is "Abbrechen".
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &RepeatDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RepeatDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addWidget(result_);
    layout->addWidget(buttons);
    setLayout(layout);
    // The dialog takes the size its contents ask for, so it grows with a longer problem text and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QLineEdit* edit : { anzahl_, mal_ }) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] { showResult(); });
    }
    setTabOrder(anzahl_, mal_);
    setTabOrder(mal_, ok_);
    setTabOrder(ok_, abbrechen_);
    // The fields got their text before textChanged was connected, so the first result is shown by
    // hand.
    showResult();
    anzahl_->setFocus(Qt::OtherFocusReason);
    anzahl_->selectAll();
}

RepetitionRequest RepeatDialog::request() const
{
    return readRepetition(anzahl_->text().toStdString(), mal_->text().toStdString(), listLength_,
                          room_);
}

void RepeatDialog::showResult()
{
    const RepetitionRequest now = request();
    result_->setText(now.repetition ? addedText(now.repetition->added())
                                    : QString::fromStdString(now.problem));
}

void RepeatDialog::accept()
{
    const RepetitionRequest now = request();
    if (!now.repetition) {
        dialogs_.showMessage(this, QStringLiteral("Fehler"), QString::fromStdString(now.problem),
                             QMessageBox::Critical);
        // Back in the field that is wrong, its text selected for typing anew.
        QLineEdit* wrong = now.wrong == RepetitionField::anzahl ? anzahl_ : mal_;
        wrong->setFocus(Qt::OtherFocusReason);
        wrong->selectAll();
        return;
    }
    // Stored before QDialog::accept, which closes the dialog and lets the caller go on.
    accepted_ = now.repetition;
    QDialog::accept();
}

bool RepeatDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == anzahl_ || watched == mal_)) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int step = key == Qt::Key_Up ? 1 : -1;
            // The first field stops at the list's length, the second only at the limit of its
            // type; request judges whether the two together are possible.
            if (watched == anzahl_)
                stepCount(anzahl_, step, 1, std::max<std::size_t>(listLength_, 1));
            else
                stepCount(mal_, step, 1, std::numeric_limits<std::uint64_t>::max());
            // The key ends here, so the field does not act on it too.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RepeatDialog::stepCount(QLineEdit* edit, int step, std::uint64_t lowest, std::uint64_t highest)
{
    bool ok = false;
    // Text that is no number, or one too large for 64 bits, becomes lowest. A number outside the
    // bounds is brought back in: with bounds 1 and 12, Down turns 50 into min(49, 12) = 12 and Up
    // turns 0 into 1. Comparing before adding or subtracting keeps the unsigned count from
    // wrapping round.
    const std::uint64_t now = edit->text().trimmed().toULongLong(&ok);
    std::uint64_t next = lowest;
    if (ok) {
        if (step > 0)
            next = now >= highest ? highest : std::max(now + 1, lowest);
        else
            next = now <= lowest ? lowest : std::min(now - 1, highest);
    }
    edit->setText(QString::number(next));
    edit->selectAll();
}
