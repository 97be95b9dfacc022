// One window through a long seeded random session of user actions: typing valid and faulty
// values, "Ausführen" and "Rückgängig", the check boxes, the colour grid, the three view scroll
// bars, the menu commands, saving and opening command files and resizing. A model of what each
// action must do is kept beside the window and compared with it after every single action.

#include "commands/ColourNames.h"
#include "commands/CommandSet.h"
#include "engine/Redraw.h"
#include "commands/TableRow.h"
#include "ui/TColorGrid.h"
#include "ui/TDialogs.h"
#include "ui/TPaintBox.h"
#include "ui/Vezodoziri3_U.h"

#include "FakeDialogs.h"
#include "WindowTestSupport.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// The fixed seed makes a failure repeatable on the same standard library. Adding, removing or
// reordering a random draw anywhere in Session changes every action after it.
constexpr std::uint32_t kSeed = 20250607;
constexpr int kActions = 10000;
// Beyond this many commands the next action clears the list, so that redraws stay cheap.
constexpr std::size_t kListLimit = 60;
constexpr char kSeparator = ',';

// Side of one colour cell in pixels. pressColour() computes its click points from it, so it has to
// agree with the cells that ColorGrid1 lays out.
constexpr int kCellSize = 22;

// The texts are compared exactly with what the window shows, so a changed wording in the window
// must be changed here too.
const QString kErrorCaption = QStringLiteral("Fehler");
const QString kNoNumber = QStringLiteral("Allgemeiner Eingabefehler!");
const QString kOutOfRange
    = QStringLiteral("Die Eingabe liegt außerhalb des zulässigen Wertebereichs!");
const QString kNoFile = QStringLiteral("Datei nicht vorhanden oder falsches Dateiformat!");
const QString kBadName = QStringLiteral("Unzulässiger Dateiname!");

// Texts that are no number whatever the command.
constexpr std::array<const char*, 16> kNoNumberTexts = {
    "abc", "-",   "5x",  "1.5.3", "1e400", "-1e400", "1,,2",  "e5",
    "+-3", "1 2", "--1", "0x10",  "1e",    "Übung",  "1,5e+", "12a",
};

// Names typed into the save dialog and the file they give, or nothing when they are refused.
struct SaveName
{
    const char* typed;
    // Null when the window must refuse the name with kBadName and write nothing.
    const char* stored;
};
// "Haus", "Haus.txt" and "Haus-2.pmo" all end up in Haus.pmo, so a later save under one of them
// replaces what an earlier one stored. The model follows because files_ is keyed by the stored
// name.
constexpr std::array<SaveName, 10> kSaveNames = { {
    { "Haus", "Haus.pmo" },
    { "Haus.txt", "Haus.pmo" },
    { "mein Haus.pmo", "mein.pmo" },
    { "Haus-2.pmo", "Haus.pmo" },
    { "Bild_2.pmo", "Bild_2.pmo" },
    { "Kreis.PMO", "Kreis.pmo" },
    { "x.y.z", "x.pmo" },
    { ".pmo", nullptr },
    { "Übung.pmo", nullptr },
    { " leer.pmo", nullptr },
} };

// A message as the model expects it: caption and text.
struct ExpectedMessage
{
    QString caption;
    QString text;
};

bool sameMessages(const std::vector<ShownMessage>& shown,
                  const std::vector<ExpectedMessage>& expected)
{
    // The form of std::equal with both ends also compares the lengths, so a missing or an extra
    // message counts as a difference, as does a different order.
    return std::equal(shown.begin(), shown.end(), expected.begin(), expected.end(),
                      [](const ShownMessage& a, const ExpectedMessage& b) {
                          return a.caption == b.caption && a.text == b.text;
                      });
}

// A text in a value edit and what "Ausführen" must make of it.
struct TypedValue
{
    // The text stays in the edit even when it is refused, so the model keeps it beside the error
    // and controlsMismatch() still expects it.
    QString text;
    QString error; // empty when the value is accepted
    double value = 0;
};

// Reads a number written with a dot, independent of the locale and of the window's own reader, so
// the expected value does not come from the code under test. A text that cannot be read leaves 0.
double parsed(const std::string& plain)
{
    double value = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return value;
}

TypedValue accepted(const QString& text, double value)
{
    return { text, QString(), value };
}

// The limit itself is still accepted: with a limit of 100, 1e2 passes and 2e2 gives kOutOfRange.
TypedValue checkedAgainst(const QString& text, double value, double limit)
{
    if (value < -limit || value > limit)
        return { text, kOutOfRange, 0 };
    return accepted(text, value);
}

// What the model expects the window to show after each action.
struct Expected
{
    std::vector<tbefehl> list;
    std::array<TypedValue, 8> edits;
    // The values from here on describe the window as it opens. They must match it exactly, because
    // mismatch() runs once before the first action.
    int radio = 1;
    bool pen = true;
    bool glyph = true;
    int foreground = 0;
    int background = 15;
    std::array<int, 3> bars {}; // ScrollBar1, ScrollBar2, ScrollBar3
    // Turned step by step by expectScrollEvent() and not computed from the bar positions, since
    // successive turns about different axes depend on their order.
    tpumo view;
    // Holds the messages of the latest action alone; act() empties it first. clipboardImages, in
    // contrast, counts over the whole session.
    std::vector<ExpectedMessage> newMessages;
    std::size_t clipboardImages = 0;
};

QString describe(const tbefehl& b)
{
    // Seventeen significant digits tell any two different doubles apart, so a report never shows
    // two unequal values as the same text.
    return QStringLiteral("{%1 %2 %3 %4}")
        .arg(b.befehl)
        .arg(b.wert, 0, 'g', 17)
        .arg(b.farbe, 6, 16, QLatin1Char('0'))
        .arg(b.stift ? "ab" : "hoch");
}

QString cellText(const QAbstractItemModel& model, int row, int column)
{
    return model.data(model.index(row, column)).toString();
}

// Each action performs a gesture on form_ and then applies its expected effect to expected_. The
// caller alternates act() and mismatch(): act() records the state before the gesture, and the
// checks measure against that. The form and the dialogs are held by reference and must outlive the
// session.
class Session
{
public:
    Session(TForm1& form, FakeDialogs& dialogs, const QString& folder)
        : form_(form)
        , dialogs_(dialogs)
        , folder_(folder)
        , random_(kSeed)
    {
        // Edit1 and Edit2 open with 100 and the other six with 90, so executing before anything
        // was typed already has a defined result.
        for (std::size_t i = 0; i < 8; ++i)
            expected_.edits[i]
                = accepted(i < 2 ? QStringLiteral("100") : QStringLiteral("90"), i < 2 ? 100 : 90);
        writeBrokenFile();
    }

    // Runs one random action; the description of what was done.
    QString act()
    {
        // Everything the checks need from before the gesture is taken here, ahead of the early
        // return to clearAll(), so that path is checked like any other action.
        expected_.newMessages.clear();
        messagesBefore_ = dialogs_.messages.size();
        // Drawn now because the checks are const and cannot advance random_. tableMismatch() later
        // reduces it to a row number.
        rowDraw_ = random_();
        listBefore_ = form_.pumoliste.count();
        // On an empty list newestBefore_ keeps an older record, so refusalMismatch() may read it
        // only when listBefore_ is above 0.
        if (listBefore_ > 0)
            newestBefore_ = form_.pumoliste.record(listBefore_ - 1);
        // The limit is tested before an action, so one action can pass it: a list of 59 that opens
        // a file of 59 commands reaches 118, and the next action clears it.
        if (expected_.list.size() >= kListLimit)
            return clearAll();
        struct Action
        {
            int weight;
            QString (Session::*run)();
        };
        // The weights are relative and add up to 102, so typing a value with Enter comes up in
        // about 24 of 102 actions. A new action needs an entry here and a larger array size.
        static constexpr std::array<Action, 17> kChoices = { {
            { 24, &Session::typeValueAndEnter },
            { 5, &Session::typeValueOnly },
            { 12, &Session::clickExecute },
            { 8, &Session::clickUndo },
            { 3, &Session::keyOnButton },
            { 3, &Session::clickPen },
            { 3, &Session::clickGlyph },
            { 4, &Session::clickRadio },
            { 8, &Session::pressColour },
            { 12, &Session::scrollStep },
            { 5, &Session::dragThumb },
            { 3, &Session::redrawFromStart },
            { 2, &Session::clearAll },
            { 3, &Session::save },
            { 4, &Session::open },
            { 2, &Session::resizeWindow },
            { 1, &Session::copy },
        } };
        std::array<int, kChoices.size()> weights {};
        std::transform(kChoices.begin(), kChoices.end(), weights.begin(),
                       [](const Action& a) { return a.weight; });
        std::discrete_distribution<std::size_t> choose(weights.begin(), weights.end());
        return (this->*kChoices[choose(random_)].run)();
    }

    // The first difference between the window and the model, or an empty text.
    QString mismatch() const
    {
        // All seven checks run before the loop looks at the first result, so each must cope with a
        // window on which an earlier one has already failed. Their order only decides which
        // difference is reported.
        for (const QString& found :
             { messagesMismatch(), refusalMismatch(), listMismatch(), tableMismatch(),
               pictureMismatch(), viewMismatch(), controlsMismatch() })
            if (!found.isEmpty())
                return found;
        return {};
    }

    void settle() { QCoreApplication::processEvents(); }

private:
    // Returns an index into the weights, each with the probability of its share: pick({ 12, 1 })
    // gives 1 once in 13 draws on average.
    int pick(std::initializer_list<int> weights)
    {
        std::discrete_distribution<int> choose(weights.begin(), weights.end());
        return choose(random_);
    }
    // Both ends are included, so callers that index an array pass size - 1 as the upper end.
    int uniform(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool coin() { return uniform(0, 1) == 1; }

    QLineEdit* editNumber(int n) const { return edits()[static_cast<std::size_t>(n - 1)]; }
    // The position in this array is the command code less one. radios(), kCommands and
    // expected_.edits are indexed the same way.
    std::array<QLineEdit*, 8> edits() const
    {
        return { form_.Edit1, form_.Edit2, form_.Edit3, form_.Edit4,
                 form_.Edit5, form_.Edit6, form_.Edit7, form_.Edit8 };
    }
    std::array<QRadioButton*, 8> radios() const
    {
        return { form_.RadioButton1, form_.RadioButton2, form_.RadioButton3, form_.RadioButton4,
                 form_.RadioButton5, form_.RadioButton6, form_.RadioButton7, form_.RadioButton8 };
    }
    std::array<QScrollBar*, 3> bars() const
    {
        return { form_.ScrollBar1, form_.ScrollBar2, form_.ScrollBar3 };
    }

    // ---- values ----

    QString blanks() { return QString(uniform(0, 1) * uniform(1, 2), QLatin1Char(' ')); }
    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + uniform(0, 9));
        return text;
    }

    // Makes a text together with the outcome it must have, so the model never has to read the text
    // back. The limit must be at least 1 and is taken as a whole number; a fractional part would
    // be cut off for most of the cases.
    TypedValue randomValue(double limit)
    {
        const int whole = static_cast<int>(limit);
        switch (pick({ 5, 5, 3, 3, 4, 1 })) {
        case 0: { // a whole number, maybe with blanks and "+"
            // Both limits can be drawn, which tests that the range includes its ends.
            const int k = uniform(-whole, whole);
            const QString sign = k >= 0 && coin() ? QStringLiteral("+") : QString();
            return accepted(blanks() + sign + QString::number(k) + blanks(), k);
        }
        case 1: { // a fraction with either separator
            // No sign comes up in 2 of 5 cases; the other 3 are shared evenly between minus and
            // plus.
            const QString sign = pick({ 2, 2, 1 }) == 0 ? QString()
                : coin()                                ? QStringLiteral("-")
                                                        : QStringLiteral("+");
            // Stopping one below the limit keeps every fraction inside the range: with a limit of
            // 100 the largest magnitude is 99.999.
            const int integer = uniform(0, whole - 1);
            const QString fraction = digits(uniform(1, 3));
            // A zero before the separator may be left out, giving texts such as ",5".
            const QString integerText
                = integer == 0 && coin() ? QString() : QString::number(integer);
            const QChar separator = coin() ? QLatin1Char(',') : QLatin1Char('.');
            // The model reads its own spelling, always with a leading digit and a dot, while the
            // window gets the varied one. For the typed text "-,25" this parses "0.25" and negates
            // it afterwards.
            const double magnitude
                = parsed(QString::number(integer).toStdString() + "." + fraction.toStdString());
            const double value = sign == QLatin1String("-") ? -magnitude : magnitude;
            return accepted(sign + integerText + separator + fraction, value);
        }
        case 2: { // an exponent
            const int mantissa = uniform(1, 9);
            // The values run from 0.001 (1e-3) to 90000 (9e4), so whether one is accepted depends
            // on the limit of the command.
            const int exponent = uniform(-3, 4);
            const QString text
                = QString::number(mantissa) + (coin() ? "e" : "E") + QString::number(exponent);
            const double value = parsed(std::to_string(mantissa) + "e" + std::to_string(exponent));
            return checkedAgainst(text, value, limit);
        }
        case 3: { // just outside the range
            const int choice = uniform(0, 3);
            const QString sign = coin() ? QStringLiteral("-") : QString();
            if (choice == 0)
                return { sign + QString::number(whole + uniform(1, 5000)), kOutOfRange, 0 };
            // Barely too large: for a limit of 100 this gives "100,001" to "100,009", which a
            // check on a rounded value would let through.
            if (choice == 1)
                return { sign + QString::number(whole) + ",00" + QString::number(uniform(1, 9)),
                         kOutOfRange, 0 };
            // 1e300 still fits a double and is therefore out of range, whereas the 1e400 of
            // kNoNumberTexts fits none and counts as no number.
            if (choice == 2)
                return { sign + QStringLiteral("1e300"), kOutOfRange, 0 };
            return { sign + QString::number(whole) + ".5", kOutOfRange, 0 };
        }
        case 4: { // no number at all, or nothing
            // The draw goes one past the last index on purpose; that extra value stands for an
            // edit left empty.
            const int choice = uniform(0, static_cast<int>(kNoNumberTexts.size()));
            if (choice == static_cast<int>(kNoNumberTexts.size()))
                return { QString(), kNoNumber, 0 };
            return { QString::fromUtf8(kNoNumberTexts[static_cast<std::size_t>(choice)]), kNoNumber,
                     0 };
        }
        default: // a lone separator reads as 0
            return accepted(coin() ? QStringLiteral(",") : QStringLiteral("."), 0);
        }
    }

    // ---- command entry ----

    void expectExecute(int code)
    {
        // Uses whatever the edit of this command last received, so executing again without typing
        // repeats the same command or the same error.
        const TypedValue& typed = expected_.edits[static_cast<std::size_t>(code - 1)];
        // A refused value adds one message and no command.
        if (!typed.error.isEmpty()) {
            expected_.newMessages.push_back({ kErrorCaption, typed.error });
            return;
        }
        tbefehl b {};
        b.befehl = static_cast<std::uint8_t>(code);
        b.wert = typed.value;
        // Colour and pen are fixed in the command at this moment. Later clicks on the grid or the
        // check box leave the commands already in the list alone.
        b.farbe = kGridColours[static_cast<std::size_t>(expected_.foreground)];
        b.stift = expected_.pen;
        expected_.list.push_back(b);
    }

    QString typeValueAndEnter() { return typeValue(true); }
    QString typeValueOnly() { return typeValue(false); }

    QString typeValue(bool thenEnter)
    {
        const int n = uniform(1, 8);
        const TypedValue typed = randomValue(kCommands[static_cast<std::size_t>(n - 1)].limit);
        QLineEdit* const edit = editNumber(n);
        // With the old text selected, the first key replaces it instead of adding to it.
        edit->selectAll();
        // Typing an empty text sends no key at all and the old value would stay, so the selection
        // is deleted with Backspace.
        if (typed.text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, typed.text);
        expected_.edits[static_cast<std::size_t>(n - 1)] = typed;
        // Typing into an edit also selects its radio button, even without Enter, so a later
        // "Ausführen" runs this command.
        expected_.radio = n;
        if (thenEnter) {
            QTest::keyClick(edit, Qt::Key_Return);
            expectExecute(n);
        }
        return QStringLiteral("type '%1' into Edit%2%3")
            .arg(typed.text)
            .arg(n)
            .arg(thenEnter ? " + Enter" : "");
    }

    QString clickExecute()
    {
        QTest::mouseClick(form_.Button1, Qt::LeftButton);
        // The button runs the command of the checked radio button, which need not be the edit
        // typed into last.
        expectExecute(expected_.radio);
        return QStringLiteral("click Ausführen");
    }

    QString clickUndo()
    {
        QTest::mouseClick(form_.Button2, Qt::LeftButton);
        // Undo on an empty list is a valid click that changes nothing and shows no message.
        if (!expected_.list.empty())
            expected_.list.pop_back();
        return QStringLiteral("click Rückgängig");
    }

    // A push button is pressed by Enter as well as by the space bar.
    QString keyOnButton()
    {
        const bool execute = coin();
        const Qt::Key key = coin() ? Qt::Key_Return : Qt::Key_Space;
        QTest::keyClick(execute ? form_.Button1 : form_.Button2, key);
        if (execute)
            expectExecute(expected_.radio);
        else if (!expected_.list.empty())
            expected_.list.pop_back();
        return QStringLiteral("%1 on %2")
            .arg(key == Qt::Key_Return ? "Enter" : "Space")
            .arg(execute ? "Ausführen" : "Rückgängig");
    }

    QString clickPen()
    {
        QTest::mouseClick(form_.CheckBox1, Qt::LeftButton);
        expected_.pen = !expected_.pen;
        return QStringLiteral("click Pumo zeichnet");
    }

    QString clickGlyph()
    {
        QTest::mouseClick(form_.CheckBox2, Qt::LeftButton);
        // The glyph is no command, so the list stays as it is; the effect shows in the picture,
        // where replayMismatch() hides it on the fresh turtle as well.
        expected_.glyph = !expected_.glyph;
        return QStringLiteral("click Pumo zeigen");
    }

    QString clickRadio()
    {
        const int n = uniform(1, 8);
        QRadioButton* const radio = radios()[static_cast<std::size_t>(n - 1)];
        // On the round mark: the right part of the button lies under the edit.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(7, radio->height() / 2));
        expected_.radio = n;
        return QStringLiteral("click RadioButton%1").arg(n);
    }

    // ---- colours ----

    QString pressColour()
    {
        const int cell = uniform(0, 15);
        const bool left = pick({ 3, 2 }) == 0;
        const Qt::MouseButton button = left ? Qt::LeftButton : Qt::RightButton;
        // Cells are numbered row by row, four to a row: cell 6 is column 2, row 1, and its centre
        // is (2 * 22 + 11, 1 * 22 + 11) = (55, 33).
        const QPoint centre((cell % 4) * kCellSize + kCellSize / 2,
                            (cell / 4) * kCellSize + kCellSize / 2);
        QTest::mousePress(form_.ColorGrid1, button, {}, centre);
        QTest::mouseRelease(form_.ColorGrid1, button, {}, centre);
        (left ? expected_.foreground : expected_.background) = cell;
        return QStringLiteral("%1 press on colour cell %2").arg(left ? "left" : "right").arg(cell);
    }

    // ---- view ----

    // The turn the window makes for a scroll event of bar b (0: ScrollBar1) at position.
    void expectScrollEvent(int b, int position)
    {
        int& last = expected_.bars[static_cast<std::size_t>(b)];
        // The view turns by the difference from the last position, not by the position: moving
        // from 2 to 5 turns by 3. An event at an unchanged position turns by 0.
        const double d = position - last;
        // ScrollBar1 turns about y and ScrollBar2 about x, so the two indices are crossed. All
        // three calls are made for each event, in the order x, y, z.
        expected_.view.xrotieren(b == 1 ? d : 0);
        expected_.view.yrotieren(b == 0 ? d : 0);
        expected_.view.zrotieren(b == 2 ? d : 0);
        last = position;
    }

    // The end of an arrow or trough click: the button goes up over the bar.
    static void releaseOver(QScrollBar* bar)
    {
        // triggerAction() involves no mouse, so the release that ends a real click is sent to the
        // bar by hand.
        const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }

    QString scrollStep()
    {
        struct Step
        {
            QAbstractSlider::SliderAction action;
            const char* name;
        };
        static constexpr std::array<Step, 7> kSteps = { {
            { QAbstractSlider::SliderSingleStepAdd, "arrow+" },
            { QAbstractSlider::SliderSingleStepSub, "arrow-" },
            { QAbstractSlider::SliderPageStepAdd, "page+" },
            { QAbstractSlider::SliderPageStepSub, "page-" },
            { QAbstractSlider::SliderToMinimum, "min" },
            { QAbstractSlider::SliderToMaximum, "max" },
            { QAbstractSlider::SliderMove, "move" },
        } };
        const int b = uniform(0, 2);
        const Step step = kSteps[static_cast<std::size_t>(uniform(0, kSteps.size() - 1))];
        QScrollBar* const bar = bars()[static_cast<std::size_t>(b)];
        const int from = expected_.bars[static_cast<std::size_t>(b)];
        int to = from;
        switch (step.action) {
        // An arrow and the trough both move by a single degree, and the position stops at 180 or
        // -180.
        case QAbstractSlider::SliderSingleStepAdd:
        case QAbstractSlider::SliderPageStepAdd:
            to = std::min(from + 1, 180);
            break;
        case QAbstractSlider::SliderSingleStepSub:
        case QAbstractSlider::SliderPageStepSub:
            to = std::max(from - 1, -180);
            break;
        case QAbstractSlider::SliderToMinimum:
            to = -180;
            break;
        case QAbstractSlider::SliderToMaximum:
            to = 180;
            break;
        // SliderMove leaves the bar where it is, so the target stays equal to the start.
        default:
            break;
        }
        bar->triggerAction(step.action);
        // The action and the release each raise a scroll event. The second arrives at the position
        // already reached and turns by 0, and so does the first when the bar was at its end.
        expectScrollEvent(b, to);
        releaseOver(bar);
        expectScrollEvent(b, to);
        return QStringLiteral("ScrollBar%1 %2 + release").arg(b + 1).arg(step.name);
    }

    QString dragThumb()
    {
        const int b = uniform(0, 2);
        QScrollBar* const bar = bars()[static_cast<std::size_t>(b)];
        QString description = QStringLiteral("ScrollBar%1 drag").arg(b + 1);
        // Only while the slider is marked as down do the position changes count as dragging the
        // thumb.
        bar->setSliderDown(true);
        const int moves = uniform(1, 4);
        for (int i = 0; i < moves; ++i) {
            const int to = uniform(-180, 180);
            bar->setSliderPosition(to);
            // A track movement to where the thumb stands raises nothing.
            if (to != expected_.bars[static_cast<std::size_t>(b)])
                expectScrollEvent(b, to);
            description += QStringLiteral(" %1").arg(to);
        }
        bar->setSliderDown(false);
        // Letting go raises one more event at the last thumb position, which turns the view by 0.
        expectScrollEvent(b, expected_.bars[static_cast<std::size_t>(b)]);
        return description + QStringLiteral(" + release");
    }

    void expectStartView()
    {
        // Shared by the actions that put the view back to its start: redrawing, clearing and
        // opening a file. Bars and view have to be reset together, or the next difference would be
        // taken from a stale position.
        expected_.bars = {};
        expected_.view = tpumo();
    }

    QString redrawFromStart()
    {
        form_.Neuzeichnen1->trigger();
        expectStartView();
        return QStringLiteral("Neu zeichnen");
    }

    QString clearAll()
    {
        form_.Allesloeschen1->trigger();
        // Only the list and the view are reset. Edits, radio button, check boxes and colours keep
        // their state, and controlsMismatch() goes on expecting it.
        expected_.list.clear();
        expectStartView();
        return QStringLiteral("Alles löschen");
    }

    QString resizeWindow()
    {
        // Starting from the larger of the two minimum sizes keeps the request from being enlarged
        // by the window.
        const QSize minimum = form_.minimumSize().expandedTo(form_.minimumSizeHint());
        const QSize size(minimum.width() + uniform(0, 300), minimum.height() + uniform(0, 250));
        form_.resize(size);
        // The layout must have run before pictureMismatch() compares the size of PaintBox1 with
        // the picture.
        settle();
        return QStringLiteral("resize to %1 x %2").arg(size.width()).arg(size.height());
    }

    QString copy()
    {
        // Remembered at the time of copying, because a later resize changes PaintBox1 but not the
        // picture already on the clipboard.
        copiedSize_ = form_.PaintBox1->size();
        form_.Kopieren1->trigger();
        ++expected_.clipboardImages;
        return QStringLiteral("Kopieren");
    }

    // ---- files ----

    void writeBrokenFile() const
    {
        QFile broken(folder_ + QStringLiteral("/kaputt.pmo"));
        // Thirty bytes are one 24-byte record and 6 bytes over, so the length fits no whole number
        // of records.
        if (broken.open(QIODevice::WriteOnly))
            broken.write(QByteArray(30, '\x01'));
    }

    QString save()
    {
        if (pick({ 12, 1 }) == 1) {
            // The answer must be queued before the menu command is triggered, because the dialog
            // asks for it during that call. A cancelled dialog changes nothing in the model.
            dialogs_.saveAnswers.push_back(std::nullopt);
            form_.Speichern1->trigger();
            return QStringLiteral("Speichern, cancelled");
        }
        const SaveName name
            = kSaveNames[static_cast<std::size_t>(uniform(0, kSaveNames.size() - 1))];
        dialogs_.saveAnswers.push_back(folder_ + QLatin1Char('/') + QString::fromUtf8(name.typed));
        form_.Speichern1->trigger();
        // A refused name leaves files_ untouched, so open() never picks a file that was not
        // written.
        if (name.stored == nullptr)
            expected_.newMessages.push_back({ kErrorCaption, kBadName });
        else
            files_[QString::fromUtf8(name.stored)] = expected_.list;
        return QStringLiteral("Speichern as '%1'").arg(QString::fromUtf8(name.typed));
    }

    QString open()
    {
        // Of 15 draws on average one cancels, two ask for a missing file, two for the broken one
        // and ten for a saved one.
        const int choice = pick({ 1, 2, 2, 10 });
        if (choice == 0) {
            dialogs_.openAnswers.push_back(std::nullopt);
            form_.Oeffnen1->trigger();
            return QStringLiteral("Öffnen, cancelled");
        }
        // Until something has been saved there is no file to choose, and the draw for a saved file
        // falls back to the broken one.
        if (choice == 1 || choice == 2 || files_.empty()) {
            const QString name
                = choice == 1 ? QStringLiteral("fehlt.pmo") : QStringLiteral("kaputt.pmo");
            dialogs_.openAnswers.push_back(folder_ + QLatin1Char('/') + name);
            form_.Oeffnen1->trigger();
            expected_.newMessages.push_back({ kErrorCaption, kNoFile });
            return QStringLiteral("Öffnen '%1'").arg(name);
        }
        // The map is ordered by name, so which file is picked depends on the seed alone and not on
        // the order of saving.
        auto file = files_.begin();
        std::advance(file, uniform(0, static_cast<int>(files_.size()) - 1));
        dialogs_.openAnswers.push_back(folder_ + QLatin1Char('/') + file->first);
        form_.Oeffnen1->trigger();
        // Opening appends to the commands already present instead of replacing them, and then the
        // view returns to its start.
        expected_.list.insert(expected_.list.end(), file->second.begin(), file->second.end());
        expectStartView();
        return QStringLiteral("Öffnen '%1' with %2 commands")
            .arg(file->first)
            .arg(file->second.size());
    }

    // ---- checks ----

    QString messagesMismatch() const
    {
        // An answer still in a queue means that the window never asked. Left there, it would also
        // be used up by the next dialog and blur later failures.
        if (!dialogs_.openAnswers.empty() || !dialogs_.saveAnswers.empty())
            return QStringLiteral("a file dialog that the action should show was not shown");
        // The fake dialogs keep every message of the session, so only those added since act()
        // began are compared.
        const std::vector<ShownMessage> shown(dialogs_.messages.begin()
                                                  + static_cast<std::ptrdiff_t>(messagesBefore_),
                                              dialogs_.messages.end());
        if (sameMessages(shown, expected_.newMessages))
            return {};
        QString text = QStringLiteral("messages shown:");
        for (const ShownMessage& m : shown)
            text += QStringLiteral(" [%1: %2]").arg(m.caption, m.text);
        text += QStringLiteral("; expected:");
        for (const ExpectedMessage& m : expected_.newMessages)
            text += QStringLiteral(" [%1: %2]").arg(m.caption, m.text);
        return text;
    }

    // A refused input or file leaves the list exactly as it was.
    QString refusalMismatch() const
    {
        // This check goes by the messages shown and compares the window with its own earlier
        // state, so it holds whatever the model expected. A refused save name is not among the
        // texts looked for.
        const bool refused = std::any_of(
            dialogs_.messages.begin() + static_cast<std::ptrdiff_t>(messagesBefore_),
            dialogs_.messages.end(), [](const ShownMessage& m) {
                return m.text == kNoNumber || m.text == kOutOfRange || m.text == kNoFile;
            });
        if (!refused)
            return {};
        const tpumoliste& liste = form_.pumoliste;
        if (liste.count() != listBefore_)
            return QStringLiteral("refused input changed the count from %1 to %2")
                .arg(listBefore_)
                .arg(liste.count());
        // Looking at the newest command is enough here, as listMismatch() compares all of them
        // with the model.
        if (listBefore_ > 0 && !sameRecord(liste.record(listBefore_ - 1), newestBefore_))
            return QStringLiteral("refused input changed the newest command");
        return {};
    }

    QString listMismatch() const
    {
        const tpumoliste& liste = form_.pumoliste;
        // The counts must agree first, or the loop below could read past the end of the window's
        // list.
        if (liste.count() != expected_.list.size())
            return QStringLiteral("list holds %1 commands, expected %2")
                .arg(liste.count())
                .arg(expected_.list.size());
        for (std::size_t i = 0; i < expected_.list.size(); ++i)
            if (!sameRecord(liste.record(i), expected_.list[i]))
                return QStringLiteral("command %1 is %2, expected %3")
                    .arg(i)
                    .arg(describe(liste.record(i)), describe(expected_.list[i]));
        return {};
    }

    QString rowMismatch(const QAbstractItemModel& model, std::size_t i) const
    {
        const TableRow row = tableRow(i + 1, expected_.list[i], form_.decimalSeparator());
        const std::array<std::string, 4> texts = { row.nummer, row.befehl, row.farbe, row.stift };
        for (int column = 0; column < 4; ++column) {
            const QString shown = cellText(model, static_cast<int>(i), column);
            const QString wanted = QString::fromStdString(texts[static_cast<std::size_t>(column)]);
            if (shown != wanted)
                return QStringLiteral("table row %1 column %2 shows '%3', expected '%4'")
                    .arg(i)
                    .arg(column)
                    .arg(shown, wanted);
        }
        return {};
    }

    QString tableMismatch() const
    {
        const QAbstractItemModel& model = *form_.StringGrid1->model();
        const std::size_t n = expected_.list.size();
        // An empty list still shows one row, which holds the row number 1 and three blank cells.
        const int rows = static_cast<int>(std::max<std::size_t>(1, n));
        if (model.rowCount() != rows || model.columnCount() != 4)
            return QStringLiteral("table has %1 x %2 cells, expected %3 x 4")
                .arg(model.rowCount())
                .arg(model.columnCount())
                .arg(rows);
        if (n == 0) {
            const QStringList empty = { QString::fromStdString(rowNumberText(1)), {}, {}, {} };
            for (int column = 0; column < 4; ++column)
                if (cellText(model, 0, column) != empty[column])
                    return QStringLiteral("empty table shows '%1' in column %2")
                        .arg(cellText(model, 0, column))
                        .arg(column);
            return {};
        }
        // Three rows per action keep the check cheap; the random one spreads over the whole table
        // in the course of the session. With a single command all three are the same row.
        const std::size_t middle = rowDraw_ % n;
        for (const std::size_t i : { std::size_t { 0 }, n - 1, middle })
            if (const QString found = rowMismatch(model, i); !found.isEmpty())
                return found;
        return {};
    }

    QString pictureMismatch() const
    {
        const QSize box = form_.PaintBox1->size();
        const QSize picture(form_.pumoliste.Width(), form_.pumoliste.Height());
        if (box != picture)
            return QStringLiteral("picture %1 x %2, PaintBox1 %3 x %4")
                .arg(picture.width())
                .arg(picture.height())
                .arg(box.width())
                .arg(box.height());
        if (static_cast<std::size_t>(dialogs_.clipboard.size()) != expected_.clipboardImages)
            return QStringLiteral("%1 images on the clipboard, expected %2")
                .arg(dialogs_.clipboard.size())
                .arg(expected_.clipboardImages);
        // Only the newest image is measured, since copiedSize_ belongs to the latest copy.
        if (!dialogs_.clipboard.empty() && dialogs_.clipboard.back().size() != copiedSize_)
            return QStringLiteral("the clipboard's picture is not the size of PaintBox1");
        return replayMismatch();
    }

    // The window's picture against a fresh replay of the model's list, under the model's view,
    // onto a new list turtle.
    QString replayMismatch() const
    {
        // The window draws after many different events, while this turtle replays the list just
        // once. Agreement therefore shows that no stale pixel, missed redraw or wrong view is left
        // in the window.
        const tpumoliste& shown = form_.pumoliste;
        tpumoliste fresh;
        setUpPicture(fresh, shown.Width(), shown.Height(),
                     kGridColours[static_cast<std::size_t>(expected_.foreground)],
                     kGridColours[static_cast<std::size_t>(expected_.background)]);
        if (!expected_.glyph)
            fresh.verstecken();
        for (const tbefehl& b : expected_.list)
            fresh.anfuegen(b);
        // redraw() takes the view by a name that can be changed, and the model's view must stay as
        // it is, so it works on a copy.
        tpumo view = expected_.view;
        // The angles are 0 because the view already holds every turn; passing the bar positions
        // would turn it a second time.
        redraw(view, fresh, 0, 0, 0);
        // Only the visible part of a row is compared, and each picture advances by its own line
        // length, so padding at the end of a row does not matter.
        const std::size_t rowBytes
            = static_cast<std::size_t>(shown.Width()) * sizeof(std::uint32_t);
        for (int y = 0; y < shown.Height(); ++y) {
            const auto* a = reinterpret_cast<const unsigned char*>(shown.Bits())
                + static_cast<std::ptrdiff_t>(y) * shown.BytesPerLine();
            const auto* b = reinterpret_cast<const unsigned char*>(fresh.Bits())
                + static_cast<std::ptrdiff_t>(y) * fresh.BytesPerLine();
            // Whole rows are compared first because this runs after every action. Only a row that
            // differs is searched for the pixel to report.
            if (std::memcmp(a, b, rowBytes) != 0)
                for (int x = 0; x < shown.Width(); ++x)
                    if (shown.Canvas().Pixel(x, y) != fresh.Canvas().Pixel(x, y))
                        return QStringLiteral("pixel %1, %2 is %3, a fresh replay gives %4")
                            .arg(x)
                            .arg(y)
                            .arg(shown.Canvas().Pixel(x, y), 6, 16, QLatin1Char('0'))
                            .arg(fresh.Canvas().Pixel(x, y), 6, 16, QLatin1Char('0'));
        }
        return {};
    }

    QString viewMismatch() const
    {
        // The order y, x, z matches ScrollBar1, ScrollBar2 and ScrollBar3.
        const std::array<double, 3> fields = { form_.winkel_y, form_.winkel_x, form_.winkel_z };
        for (std::size_t b = 0; b < 3; ++b) {
            const int position = bars()[b]->value();
            // The exact comparison with a double works because the positions are whole numbers.
            if (position != expected_.bars[b] || fields[b] != position)
                return QStringLiteral("ScrollBar%1 at %2 with its angle %3, expected %4")
                    .arg(b + 1)
                    .arg(position)
                    .arg(fields[b])
                    .arg(expected_.bars[b]);
        }
        if (!sameView(form_.pumo, expected_.view))
            return QStringLiteral("the view turtle is not turned as the scroll events say");
        return {};
    }

    QString controlsMismatch() const
    {
        const tpumoliste& liste = form_.pumoliste;
        if (form_.Radiobuttonindex() != expected_.radio)
            return QStringLiteral("RadioButton%1 checked, expected %2")
                .arg(form_.Radiobuttonindex())
                .arg(expected_.radio);
        for (std::size_t i = 0; i < 8; ++i)
            if (edits()[i]->text() != expected_.edits[i].text)
                return QStringLiteral("Edit%1 reads '%2', expected '%3'")
                    .arg(i + 1)
                    .arg(edits()[i]->text(), expected_.edits[i].text);
        if (form_.CheckBox1->isChecked() != expected_.pen)
            return QStringLiteral("Pumo zeichnet is not %1").arg(expected_.pen);
        // The check box and the turtle's own flag are both tested, since one could change without
        // the other.
        if (form_.CheckBox2->isChecked() != expected_.glyph || liste.sichtbar != expected_.glyph)
            return QStringLiteral("Pumo zeigen or the glyph is not %1").arg(expected_.glyph);
        const TColor vg = kGridColours[static_cast<std::size_t>(expected_.foreground)];
        const TColor hg = kGridColours[static_cast<std::size_t>(expected_.background)];
        // The grid's indices and the colours that reached the turtle are compared separately, so a
        // click the grid took but did not pass on is found.
        if (form_.ColorGrid1->ForegroundIndex() != expected_.foreground
            || form_.ColorGrid1->BackgroundIndex() != expected_.background || liste.vg != vg
            || liste.hg != hg)
            return QStringLiteral("colours %1/%2 (vg %3, hg %4), expected %5/%6")
                .arg(form_.ColorGrid1->ForegroundIndex())
                .arg(form_.ColorGrid1->BackgroundIndex())
                .arg(liste.vg, 6, 16, QLatin1Char('0'))
                .arg(liste.hg, 6, 16, QLatin1Char('0'))
                .arg(expected_.foreground)
                .arg(expected_.background);
        return {};
    }

    TForm1& form_;
    FakeDialogs& dialogs_;
    QString folder_;
    std::mt19937 random_;
    Expected expected_;
    // What each saved file must contain, by its stored name.
    std::map<QString, std::vector<tbefehl>> files_;
    std::size_t messagesBefore_ = 0;
    std::size_t listBefore_ = 0;
    tbefehl newestBefore_ {};
    // Picks the table row checked besides the first and the last.
    std::uint32_t rowDraw_ = 0;
    // Meaningful only once something was copied; pictureMismatch() first makes sure that the
    // clipboard is not empty.
    QSize copiedSize_;
};

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longRandomSession();
};

// Qt Test calls this once before the test functions, so the setting is in place before the window
// is created.
void TestSession::initTestCase()
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestSession::longRandomSession()
{
    // Declared before the form and so destroyed after it: the folder exists as long as the window
    // can use it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    auto fake = std::make_unique<FakeDialogs>();
    // Taken before the pointer is moved into the form. The object itself stays where it is, so the
    // reference is valid while the form keeps it.
    FakeDialogs& dialogs = *fake;
    TForm1 form(std::move(fake));
    // Set explicitly so that the expected table texts do not depend on the locale of the machine.
    form.setDecimalSeparator(kSeparator);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The canonical path has no symbolic links in it, which a temporary folder may otherwise have.
    Session session(form, dialogs, QDir(folder.path()).canonicalPath());
    QString before = session.mismatch();
    QVERIFY2(before.isEmpty(), qPrintable(QStringLiteral("at start: ") + before));

    std::deque<QString> recent;
    for (int i = 0; i < kActions; ++i) {
        recent.push_back(session.act());
        // The report lists the last eight actions, oldest first, because a difference may have its
        // cause a few steps before it shows.
        if (recent.size() > 8)
            recent.pop_front();
        const QString found = session.mismatch();
        if (!found.isEmpty()) {
            QString report = QStringLiteral("seed %1, action %2 (%3): %4\nlatest actions:")
                                 .arg(kSeed)
                                 .arg(i)
                                 .arg(recent.back(), found);
            for (const QString& action : recent)
                report += QStringLiteral("\n  ") + action;
            // QFAIL leaves the function, so the session stops at the first difference; from there
            // on the model and the window would no longer correspond.
            QFAIL(qPrintable(report));
        }
        // Paint events now and then, so the picture is also drawn onto the screen.
        if (i % 64 == 0)
            session.settle();
    }
}

QTEST_MAIN(TestSession)
#include "test_session.moc"
