#include "commands/Pumoliste_U.h"

#include "commands/CommandSet.h"

void tpumoliste::entnehmen(tbefehl& b)
{
    if (belegt()) {
        b = liste_.back();
        liste_.pop_back();
    }
    startsetzen();
}

void tpumoliste::ausgeben(tbefehl& b)
{
    if (!belegt())
        return;
    b = liste_[aktuell_];
    if (endpos())
        startsetzen();
    else
        ++aktuell_;
}

void tpumoliste::loeschen()
{
    liste_.clear();
    startsetzen();
}

TColor tpumoliste::inversfarbe(TColor c)
{
    // Plain complements of these two would be hardly distinguishable from the background.
    const TColor x = c ^ 0x00FFFFFFu;
    if (x == 0x7F7F7Fu)
        return 0x000000u;
    if (x == 0xFF7F7Fu)
        return 0xFF0000u;
    return x;
}

void tpumoliste::bildzeichnen()
{
    if (!belegt())
        return;
    startsetzen();
    // The glyph colour depends on hg only, so it is the same for every record.
    const TColor symbol = inversfarbe(hg);
    // One pass over the array hands out the records in the order ausgeben would, oldest first,
    // and leaves the cursor on the oldest record as the wrap-around of ausgeben does.
    liste_.forEachBlock([this, symbol](const tbefehl* records, std::size_t n) {
        for (const tbefehl* b = records; b != records + n; ++b) {
            farben(b->farbe, hg, symbol);
            stift_ab = b->stift;
            if (const CommandInfo* command = commandInfo(b->befehl))
                (this->*command->operation)(b->wert);
        }
    });
    startsetzen();
}
