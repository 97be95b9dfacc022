#pragma once

#include "document/PictureChange.h"

#include <cstddef>

// What a view of the drawing hears from it, once per change. Every call comes after the change
// is complete, so an observer may read the whole document; none may change it from within.
class DrawingObserver
{
public:
    virtual ~DrawingObserver() = default;

    // The records from firstRow on are new or gone (appended, taken back, cleared, read).
    virtual void changed(std::size_t firstRow) { static_cast<void>(firstRow); }
    // The view was turned, zoomed or moved, or turned back.
    virtual void viewChanged() { }
    // The command file's name is another one.
    virtual void fileNameChanged() { }
    // Whether a drawing left by an ended window is there to restore may be otherwise now.
    virtual void keptWorkChanged() { }
    // The picture was drawn anew; only the pixels of the change differ from the picture before.
    virtual void pictureChanged(const PictureChange& change) { static_cast<void>(change); }
};
