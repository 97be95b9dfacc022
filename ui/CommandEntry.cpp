#include "commands/CommandSet.h"
#include "commands/ErrorMessages.h"
#include "ui/TColorGrid.h"
#include "ui/TPaintBox.h"
#include "ui/Vezodoziri3_U.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <string>

namespace {

constexpr QChar kEnter = QChar(13);

// A typed character that the edit takes into its text: a printable one, or Backspace.
bool goesIntoText(const QKeyEvent& event)
{
    // Backspace has to be tested first, since its text is a control character and fails the test
    // for printable ones.
    if (event.key() == Qt::Key_Backspace)
        return true;
    const QString text = event.text();
    if (text.isEmpty() || !text.front().isPrint())
        return false;
    return !event.modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier
                                           | Qt::MetaModifier);
}

} // namespace

void TForm1::Fehlermeldung()
{
    const std::string_view message = errorMessage(fehler);
    if (message.empty())
        return;
    dialogs_->showMessage(this, QStringLiteral("Fehler"),
                          QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())),
                          QMessageBox::Critical);
}

void TForm1::Eingabe(QLineEdit* edit, double& wert, double min, double max)
{
    fehler = DrawingDocument::checkValue(edit->text().toStdString(), decimalSeparator_, wert, min,
                                         max);
    if (fehler > 0)
        focusAndSelect(edit);
}

int TForm1::Radiobuttonindex() const
{
    const auto radios = radioButtons();
    for (const QRadioButton* radio : radios) {
        if (radio->isChecked())
            return radio->property(kCommandProperty).toInt();
    }
    return radios.back()->property(kCommandProperty).toInt();
}

void TForm1::Button1Click()
{
    const int code = Radiobuttonindex();
    QLineEdit* const edit = edits()[static_cast<std::size_t>(code - 1)];
    // The document checks the value as Eingabe does, and appends it with its colour and pen.
    fehler = document_->append(code, edit->text().toStdString(), decimalSeparator_,
                               ColorGrid1->ForegroundColor(), CheckBox1->isChecked());
    if (fehler > 0) {
        focusAndSelect(edit);
        Fehlermeldung();
    }
}

void TForm1::Button2Click()
{
    document_->undo();
}

void TForm1::RadioButtonClick(int n)
{
    QLineEdit* const edit = edits()[static_cast<std::size_t>(n - 1)];
    // Typing into an edit runs this while the focus is already there: the text stays as typed,
    // only a focus that moves here selects the whole text.
    if (focusWidget() == edit)
        return;
    focusAndSelect(edit);
}

void TForm1::chooseCommandOf(int n)
{
    QRadioButton* const radio = radioButtons()[static_cast<std::size_t>(n - 1)];
    if (radio->isChecked())
        return;
    radio->setChecked(true);
    (this->*kRadioButtonClicks[static_cast<std::size_t>(n - 1)])();
}

void TForm1::EditKeyPress(int n, QChar& key)
{
    chooseCommandOf(n);
    if (key == kEnter) {
        // The focus moves before the command runs: if the input is refused, Eingabe brings it back
        // to the edit, which the reverse order would undo.
        Button1->setFocus(Qt::OtherFocusReason);
        Button1Click();
    }
}

bool TForm1::editEvent(int n, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Back from a menu, a dialog or another window the first key replaces the value, as it
        // does at start; only a click places the cursor where it went.
        if (static_cast<const QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            edits()[static_cast<std::size_t>(n - 1)]->selectAll();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    QChar key;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = kEnter;
    else if (goesIntoText(*keyEvent))
        key = keyEvent->text().front();
    else
        return false; // focus keys (Tab, Shift+Tab), Escape and shortcuts choose no command
    guarded([this, n, &key] { (this->*kEditKeyPresses[static_cast<std::size_t>(n - 1)])(key); })();
    // The edit still receives the character.
    return false;
}

void TForm1::focusAndSelect(QLineEdit* edit)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
