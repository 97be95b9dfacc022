// The window's menu, declared in one table: every item with its caption and access key, what it
// runs and when it can be chosen, in the order the menus show them. The items of the command
// files, the clipboard and clearing come first in each menu, ours beside them.

#include "ui/Vezodoziri3_U.h"

#include "ui/Playback.h"
#include "ui/ViewCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

namespace {

// Where an item goes: the menu bar itself or the menu of that object name.
constexpr const char* kBar = "MainMenu1";

} // namespace

struct TForm1::MenuEntry
{
    const char* menu; // the object name of the menu it goes into
    const char* name; // its object name; nullptr for a separator
    const char* caption; // with its access key after "&"
    // What choosing it runs; nullptr for a menu of its own.
    void (*run)(TForm1& form);
    // When it can be chosen, asked whenever its menu opens; nullptr: always.
    bool (*enabled)(const TForm1& form) = nullptr;
    // For the items of one choice (exactly one of its menu checked): whether it is the one.
    bool (*checked)(const TForm1& form) = nullptr;
    // The playback goes on while its own commands are chosen; every other command ends it.
    bool keepsPlayback = false;
    // The window's field that keeps it, if any.
    QAction* TForm1::*action = nullptr;
    QMenu* TForm1::*submenu = nullptr;
};

std::span<const TForm1::MenuEntry> TForm1::menuTable()
{
    using Speed = Playback::Speed;
    using State = Playback::State;
    static constexpr MenuEntry kMenu[] = {
        { kBar, "Datei1", "&Datei", nullptr, nullptr, nullptr, false, nullptr, &TForm1::Datei1 },
        { "Datei1", "Oeffnen1", "&Öffnen", [](TForm1& f) { f.Oeffnen1Click(); }, nullptr, nullptr,
          false, &TForm1::Oeffnen1 },
        { "Datei1", "Speichern1", "&Speichern", [](TForm1& f) { f.Speichern1Click(); }, nullptr,
          nullptr, false, &TForm1::Speichern1 },
        { "Datei1", "Wiederherstellen1", "&Letzte Zeichnung wiederherstellen",
          [](TForm1& f) { f.Wiederherstellen1Click(); },
          [](const TForm1& f) { return f.document().offersLeftDrawing(); }, nullptr, false,
          &TForm1::Wiederherstellen1 },
        // Beside the command files and before quitting, where desktop programs keep them.
        { "Datei1", nullptr, nullptr, nullptr },
        { "Datei1", "Bildspeichern1", "B&ild speichern …",
          [](TForm1& f) { f.Bildspeichern1Click(); }, nullptr, nullptr, false,
          &TForm1::Bildspeichern1 },
        { "Datei1", "Modellspeichern1", "&3D-Modell speichern …",
          [](TForm1& f) { f.Modellspeichern1Click(); }, nullptr, nullptr, false,
          &TForm1::Modellspeichern1 },
        { "Datei1", nullptr, nullptr, nullptr },
        { "Datei1", "Drucken1", "&Drucken …", [](TForm1& f) { f.Drucken1Click(); }, nullptr,
          nullptr, false, &TForm1::Drucken1 },
        { "Datei1", nullptr, nullptr, nullptr },
        { "Datei1", "Beenden1", "&Beenden", [](TForm1& f) { f.Beenden1Click(); }, nullptr, nullptr,
          false, &TForm1::Beenden1 },

        { kBar, "Bearbeiten1", "&Bearbeiten", nullptr, nullptr, nullptr, false, nullptr,
          &TForm1::Bearbeiten1 },
        { "Bearbeiten1", "Neuzeichnen1", "&Neu zeichnen", [](TForm1& f) { f.Neuzeichnen1Click(); },
          nullptr, nullptr, false, &TForm1::Neuzeichnen1 },
        { "Bearbeiten1", "Kopieren1", "&Kopieren", [](TForm1& f) { f.Kopieren1Click(); }, nullptr,
          nullptr, false, &TForm1::Kopieren1 },
        { "Bearbeiten1", "Allesloeschen1", "&Alles löschen",
          [](TForm1& f) { f.Allesloeschen1Click(); }, nullptr, nullptr, false,
          &TForm1::Allesloeschen1 },
        { "Bearbeiten1", "Wiederholen1", "&Wiederholen …", [](TForm1& f) { f.Wiederholen1Click(); },
          [](const TForm1& f) { return f.pumoliste.belegt(); }, nullptr, false,
          &TForm1::Wiederholen1 },
        { "Bearbeiten1", nullptr, nullptr, nullptr },
        { "Bearbeiten1", "Einpassen1", "&Einpassen", [](TForm1& f) { f.viewCommands_->fit(); } },
        { "Bearbeiten1", "Vergroessern1", "&Vergrößern",
          [](TForm1& f) { f.viewCommands_->zoomIn(); } },
        { "Bearbeiten1", "Verkleinern1", "Verk&leinern",
          [](TForm1& f) { f.viewCommands_->zoomOut(); } },
        { "Bearbeiten1", "Originalgroesse1", "&Originalgröße",
          [](TForm1& f) { f.viewCommands_->originalSize(); } },
        { "Bearbeiten1", nullptr, nullptr, nullptr },
        { "Bearbeiten1", "Abspielen1", "Abs&pielen",
          [](TForm1& f) { f.viewCommands_->playback().play(); }, nullptr, nullptr, true },
        { "Bearbeiten1", "Anhalten1", "An&halten",
          [](TForm1& f) { f.viewCommands_->playback().pause(); },
          [](const TForm1& f) { return f.viewCommands_->playback().state() == State::playing; },
          nullptr, true },
        { "Bearbeiten1", "Tempo1", "&Tempo", nullptr },
        { "Tempo1", "Langsam1", "&Langsam",
          [](TForm1& f) { f.viewCommands_->playback().setSpeed(Speed::slow); }, nullptr,
          [](const TForm1& f) { return f.viewCommands_->playback().speed() == Speed::slow; },
          true },
        { "Tempo1", "Mittel1", "&Mittel",
          [](TForm1& f) { f.viewCommands_->playback().setSpeed(Speed::medium); }, nullptr,
          [](const TForm1& f) { return f.viewCommands_->playback().speed() == Speed::medium; },
          true },
        { "Tempo1", "Schnell1", "&Schnell",
          [](TForm1& f) { f.viewCommands_->playback().setSpeed(Speed::fast); }, nullptr,
          [](const TForm1& f) { return f.viewCommands_->playback().speed() == Speed::fast; },
          true },
        { "Bearbeiten1", "SchrittVor1", "Schritt vo&r",
          [](TForm1& f) { f.viewCommands_->playback().stepForward(); }, nullptr, nullptr, true },
        { "Bearbeiten1", "SchrittZurueck1", "Schritt &zurück",
          [](TForm1& f) { f.viewCommands_->playback().stepBack(); }, nullptr, nullptr, true },

        { kBar, "Info1", "&Info", [](TForm1& f) { f.Info1Click(); }, nullptr, nullptr, false,
          &TForm1::Info1 },
    };
    return kMenu;
}

void TForm1::createMenuItems()
{
    QHash<QString, QMenu*> menus;
    QHash<QMenu*, QActionGroup*> choices;
    QList<QAction*> playbackItems;
    for (const MenuEntry& entry : menuTable()) {
        const QString in = QString::fromLatin1(entry.menu);
        const bool onBar = in == QLatin1String(kBar);
        QMenu* menu = menus.value(in);
        if (entry.name == nullptr) {
            menu->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(entry.caption);
        if (entry.run == nullptr) {
            QMenu* submenu = onBar ? MainMenu1->addMenu(caption) : menu->addMenu(caption);
            submenu->setObjectName(QString::fromLatin1(entry.name));
            menus.insert(submenu->objectName(), submenu);
            if (entry.submenu != nullptr)
                this->*entry.submenu = submenu;
            // Whether an item can be chosen is asked as its menu opens.
            connect(submenu, &QMenu::aboutToShow, this, [this, submenu] { refreshMenu(submenu); });
            continue;
        }
        QAction* action = onBar ? MainMenu1->addAction(caption) : menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(entry.name));
        if (entry.action != nullptr)
            this->*entry.action = action;
        if (entry.checked != nullptr) {
            action->setCheckable(true);
            QActionGroup*& group = choices[menu];
            if (group == nullptr)
                group = new QActionGroup(menu);
            group->addAction(action);
        }
        if (entry.keepsPlayback)
            playbackItems << action;
        connect(action, &QAction::triggered, this,
                guarded([this, run = entry.run] { run(*this); }));
    }
    viewCommands_->setPlaybackItems(playbackItems);
    for (QMenu* menu : std::as_const(menus))
        refreshMenu(menu);
}

void TForm1::refreshMenu(QMenu* menu)
{
    const QString name = menu->objectName();
    for (QAction* action : menu->actions())
        for (const MenuEntry& entry : menuTable()) {
            if (entry.name == nullptr || name != QLatin1String(entry.menu)
                || action->objectName() != QLatin1String(entry.name))
                continue;
            if (entry.enabled != nullptr)
                action->setEnabled(entry.enabled(*this));
            if (entry.checked != nullptr)
                action->setChecked(entry.checked(*this));
        }
}
