/*
 * Wraps drawPicture in a callable that holds its own copy of picture but only a reference to
 * liste, which must outlive it.
 */
#include "writers/ModelReplay.h"

#include "writers/DrawPicture.h"

MoveReplay movesOf(tpumoliste& liste, const PictureSettings& picture)
{
    return [&liste, picture](MoveObserver& observer) {
        drawPicture(liste, picture, RedrawObservers { nullptr, &observer },
                    PictureUse::observersOnly);
    };
}
