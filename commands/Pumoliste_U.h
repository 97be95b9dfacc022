#pragma once

#include "commands/Befehl.h"
#include "commands/CommandStore.h"
#include "commands/EInOutError.h"
#include "commands/KeptPicture.h"
#include "commands/MoveObserver.h"
#include "turtle/Pumo_U.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    void ausgeben(tbefehl& b);
    void bildzeichnen();
    // The same replay, telling observer about every move as it is made.
    void bildzeichnen(MoveObserver& observer);
    static TColor inversfarbe(TColor c);
    // The glyph colour that goes with the background: wherever hg is set, the glyph takes it.
    TColor glyphColour() const { return inversfarbe(hg); }
    void loeschen();

    bool vorhanden() const;
    void oeffnen();
    void speichern();

    // Replays the records first <= i < last onto the picture from the turtle as it stands, as
    // bildzeichnen replays each record; for redraws that start from a kept state.
    void replayRange(std::size_t first, std::size_t last);
    // Replays records that are not in the list onto the picture from the turtle as it stands, as
    // bildzeichnen replays each record; for a drawing that streams its records from a file
    // without keeping them. Leaves the list and its cursor as they are.
    void replayStreamed(const tbefehl* records, std::size_t n);
    void replayStreamed(const tbefehl* records, std::size_t n, MoveObserver& observer);
    // The picture kept for redraws after "Ausführen" and "Rückgängig" (see redrawAfterEdit).
    KeptPicture& keptPicture() { return kept_; }
    // A list that is drawn once (pmo-render) keeps no turn tape.
    bool keepTurns = true;

    // Read-only access for the command table and the tools.
    std::size_t count() const { return liste_.size(); }
    const tbefehl& record(std::size_t i) const { return liste_[i]; }
    const CommandStore& records() const { return liste_; }

private:
    // Where the moves of a replay go: the position is kept here while records run.
    struct MoveCursor
    {
        TCanvas& canvas;
        double originColumn;
        double originRow;
        double scale;
        tvektor at;
    };

    template<class AfterMove> void replay(AfterMove afterMove);

    template<class AfterMove>
    void replayRecords(const tbefehl* records, std::size_t n, TColor symbol, AfterMove& afterMove);
    template<class AfterMove>
    void replayBranching(const tbefehl* records, std::size_t n, MoveCursor& cursor,
                         AfterMove& afterMove);
    template<class AfterMove>
    void replayBranchFree(const tbefehl* records, std::size_t n, MoveCursor& cursor,
                          AfterMove& afterMove);

    // Moves w along direction from the cursor, drawing as record b says, then tells afterMove.
    template<class AfterMove>
    static void move(const tvektor& direction, double w, const tbefehl& b, MoveCursor& cursor,
                     AfterMove& afterMove)
    {
        cursor.canvas.Pen.Color = b.farbe;
        const tvektor from = cursor.at;
        cursor.at = addieren(from, multiplizieren(direction, w));
        const int x = turtle_detail::pictureColumn(cursor.at, cursor.originColumn, cursor.scale);
        const int y = turtle_detail::pictureRow(cursor.at, cursor.originRow, cursor.scale);
        if (b.stift)
            cursor.canvas.LineTo(x, y);
        else
            cursor.canvas.MoveTo(x, y);
        afterMove(from, cursor.at, b);
    }

    CommandStore liste_;
    KeptPicture kept_;
    std::size_t aktuell_ = 0;
};
