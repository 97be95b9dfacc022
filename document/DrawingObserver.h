#pragma once

#include "document/PictureChange.h"

#include <algorithm>
#include <cstddef>
#include <vector>

class DrawingDocument;

// What a view of the drawing hears from it, once per change. Every call comes after the change
// is complete, so an observer may read the whole document; none may change it from within.
//
// The link runs both ways: an observer that ends leaves the documents it follows, and a document
// that ends lets go of its observers, so neither can call into the other after its end, whichever
// ends first.
class DrawingObserver
{
public:
    DrawingObserver() = default;
    // A copy follows no document until it is subscribed.
    DrawingObserver(const DrawingObserver&) { }
    DrawingObserver& operator=(const DrawingObserver&) { return *this; }
    virtual ~DrawingObserver()
    {
        for (std::vector<DrawingObserver*>* observers : followed_)
            std::erase(*observers, this);
    }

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

private:
    friend class DrawingDocument;

    // The observer lists of the documents this observer is subscribed to.
    std::vector<std::vector<DrawingObserver*>*> followed_;
};
