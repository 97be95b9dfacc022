#include "commands/Pumoliste_U.h"

#include <algorithm>

void tpumoliste::entnehmen(tbefehl& b)
{
    if (belegt()) {
        b = liste_.back();
        liste_.pop_back();
        unchanged_.count = std::min(unchanged_.count, liste_.size());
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
    unchanged_.count = 0;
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

void tpumoliste::bildzeichnen(ReplayEngine& engine, MoveObserver* observer)
{
    // The pass leaves the cursor on the oldest record, as the wrap-around of ausgeben does.
    startsetzen();
    engine.replay(*this, replayColours(), liste_, 0, liste_.size(), observer);
}

void tpumoliste::bildzeichnen()
{
    ReplayEngine engine(ReplayEngine::Settings::drawnOnce());
    bildzeichnen(engine);
}

void tpumoliste::bildzeichnen(MoveObserver& observer)
{
    ReplayEngine engine(ReplayEngine::Settings::drawnOnce());
    bildzeichnen(engine, &observer);
}
