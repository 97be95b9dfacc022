// The list's own replays (tpumoliste::bildzeichnen) go through the engine.

#include "commands/Pumoliste_U.h"
#include "engine/ReplayEngine.h"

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
