#pragma once

#include "commands/Repetition.h"

#include <QDialog>

#include <cstddef>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDialogs;

// "Wiederholen": how many of the newest commands to repeat and how often, with a line that says
// how many commands that adds. "OK" takes only counts the list can take; a wrong one is told in
// an error box and the dialog stays open. The arrow keys step the count of the field they are
// in.
class RepeatDialog : public QDialog
{
    Q_OBJECT

public:
    // listLength: the commands in the list; start: the count of commands shown first; room: how
    // many commands the list can take more.
    RepeatDialog(TDialogs& dialogs, std::size_t listLength, std::size_t start, std::uint64_t room,
                 QWidget* parent = nullptr);

    // What the dialog was accepted with; nothing before it is accepted.
    std::optional<Repetition> repetition() const { return accepted_; }

    QLineEdit* anzahlEdit() const { return anzahl_; }
    QLineEdit* malEdit() const { return mal_; }
    QLabel* resultLabel() const { return result_; }

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RepetitionRequest request() const;
    void showResult();
    // Moves the count in edit by step, within lowest and highest; a text that is no count
    // starts from lowest.
    void stepCount(QLineEdit* edit, int step, std::uint64_t lowest, std::uint64_t highest);

    TDialogs& dialogs_;
    std::size_t listLength_ = 0;
    std::uint64_t room_ = 0;
    QLineEdit* anzahl_ = nullptr;
    QLineEdit* mal_ = nullptr;
    QLabel* result_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* abbrechen_ = nullptr;
    std::optional<Repetition> accepted_;
};
