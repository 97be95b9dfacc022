#pragma once

#include "commands/Befehl.h"
#include "commands/CommandStore.h"
#include "commands/EInOutError.h"
#include "commands/MoveObserver.h"
#include "commands/ReplayColours.h"
#include "turtle/Pumo_U.h"

#include <cstddef>
#include <cstdint>
#include <string>

class ReplayEngine;

// The turtle that remembers: keeps every executed command, oldest first, replays them onto its
// picture and stores them in command files. The records live in blocks of contiguous records;
// the read cursor is an index into them.
class tpumoliste : public tpumo
{
public:
    TColor vg = clBlack;
    TColor hg = clWhite;
    std::string dateiname = "*.pmo";

    tpumoliste() = default;

    bool belegt() const { return !liste_.empty(); }
    bool startpos() const { return aktuell_ == 0; }
    bool endpos() const { return liste_.empty() || aktuell_ == liste_.size() - 1; }
    void startsetzen() { aktuell_ = 0; }
    // Inline, so that reading a file appends a million records without a call each. push_back
    // leaves the list as it was if it cannot grow.
    void anfuegen(const tbefehl& b)
    {
        liste_.push_back(b);
        startsetzen();
    }
    void entnehmen(tbefehl& b);
    // Appends the newest anzahl records mal times more, exactly as they are, when the list can
    // take room records more; otherwise, or when anzahl or mal is out of range, throws
    // std::invalid_argument with the message of repetitionProblem and changes nothing. Memory
    // that cannot be had leaves the list as it was and throws the out-of-memory EInOutError.
    void wiederholen(std::size_t anzahl, std::size_t mal, std::uint64_t room);
    void ausgeben(tbefehl& b);
    // Replays every record onto the picture, oldest first, from the turtle as it stands.
    void bildzeichnen();
    // The same replay, telling observer about every move as it is made.
    void bildzeichnen(MoveObserver& observer);
    // The same by the given engine, which may keep what it learns for the next replay.
    void bildzeichnen(ReplayEngine& engine, MoveObserver* observer = nullptr);
    static TColor inversfarbe(TColor c);
    // The glyph colour that goes with the background: wherever hg is set, the glyph takes it.
    TColor glyphColour() const { return inversfarbe(hg); }
    void loeschen();

    bool vorhanden() const;
    void oeffnen();
    // The same for another file than the list's own: its name stays.
    bool vorhanden(const std::string& path) const;
    void oeffnen(const std::string& path);
    void speichern();

    // The colours every replay of the list leaves on its turtle besides the pen.
    ReplayColours replayColours() const { return { hg, glyphColour() }; }

    // How many records at the front of the list are the same as when markUnchanged was last
    // called: the records appended since count as new, and so does everything in a copy.
    std::size_t unchangedCount() const { return unchanged_.count; }
    void markUnchanged() { unchanged_.count = liste_.size(); }

    // Read-only access for the command table and the tools.
    std::size_t count() const { return liste_.size(); }
    const tbefehl& record(std::size_t i) const { return liste_[i]; }
    const CommandStore& records() const { return liste_; }

private:
    // A copy of a list holds records that nobody drew from it yet.
    struct UnchangedCount
    {
        std::size_t count = 0;
        UnchangedCount() = default;
        UnchangedCount(const UnchangedCount&) { }
        UnchangedCount& operator=(const UnchangedCount&)
        {
            count = 0;
            return *this;
        }
    };

    CommandStore liste_;
    UnchangedCount unchanged_;
    std::size_t aktuell_ = 0;
};
