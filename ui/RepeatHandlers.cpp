// "Wiederholen": the newest commands appended again, as often as asked.

#include "ui/Vezodoziri3_U.h"

#include "commands/RecordBudget.h"
#include "ui/RepeatDialog.h"

#include <QAction>

#include <algorithm>
#include <limits>

void TForm1::Wiederholen1Click()
{
    if (!pumoliste.belegt())
        return;
    auto* dialog = new RepeatDialog(dialogs(), pumoliste.count(), repetitionStart(),
                                    recordsListCanTake(pumoliste.count()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, guarded([this, dialog] {
                if (const std::optional<Repetition> repetition = dialog->repetition())
                    Wiederholen(*repetition);
            }));
    // Modal to the window, without a loop of its own: the window's events wait until it closes.
    dialog->open();
}

void TForm1::Wiederholen(const Repetition& repetition)
{
    // Checked once more against the list and memory as they are now.
    document_->repeat(repetition.anzahl, repetition.mal, recordsListCanTake(pumoliste.count()));
    repeatedUpTo_ = pumoliste.count();
    lastRepetition_ = repetition.anzahl;
}

std::size_t TForm1::repetitionStart() const
{
    const std::size_t n = pumoliste.count();
    const std::size_t since = n - std::min(repeatedUpTo_, n);
    if (since > 0)
        return since;
    // Nothing added since the last repetition: its pattern once more.
    if (lastRepetition_ > 0)
        return std::min(lastRepetition_, n);
    return n;
}

void TForm1::followRepetitionMark()
{
    // Commands taken back below the last repetition's end are no longer part of it.
    repeatedUpTo_ = std::min(repeatedUpTo_, pumoliste.count());
    Wiederholen1->setEnabled(pumoliste.belegt());
}
