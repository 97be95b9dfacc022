#pragma once

#include "files/FileDescriptor.h"

#include <cstddef>
#include <optional>
#include <string>

// A file of the folder, open and locked (flock) for as long as this lives.
struct LockedFile
{
    FileDescriptor file;
    std::string path;
};

// The folder in which every window keeps the mirror of its command list (see ListMirror). A
// mirror file is locked while its window runs; an unlocked one was left by a window that has
// ended, normally or not, and holds that window's last drawing. Nothing here ever touches a
// locked file, so windows running at once never take each other's drawings.
class DrawingFolder
{
public:
    explicit DrawingFolder(std::string path);

    // The user's folder: $XDG_STATE_HOME/zozazurozi, else ~/.local/state/zozazurozi; empty when
    // neither is known. A relative XDG_STATE_HOME counts as unset.
    static std::string forUser(const char* xdgStateHome, const char* home);

    const std::string& path() const { return path_; }

    // Makes the folder and the missing folders above it, each readable by the user only.
    bool make() const;

    // A new, empty mirror file, already locked when it appears under its name.
    std::optional<LockedFile> createLocked() const;

    // Whether a window of the user's that has ended left a drawing: an unlocked mirror file of
    // theirs with a record.
    bool hasLeftDrawing() const;

    // The newest left drawing of the user's, locked so that no other window claims or removes
    // it while it is read; the file is not changed. Nothing when there is none.
    std::optional<LockedFile> claimNewest() const;

    // Removes a claimed drawing and its companion once it is kept elsewhere; the lock goes with
    // it.
    static void discard(LockedFile& claimed);
    // Renames a claimed drawing that cannot be restored so that it is no longer offered, and
    // gives it up; its new name, or empty when it keeps its old one.
    static std::string setAside(LockedFile& claimed);

    // Removes the user's left files that hold no record, and all but the newest keep of the
    // others, each with its companion.
    void prune(std::size_t keep) const;

private:
    std::string path_;
};
