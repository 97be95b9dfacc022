#pragma once

#include "files/FileDescriptor.h"

#include <cstdint>
#include <string>

// The old content of a file that is rewritten in place, copied to disk and synced before the
// first of its bytes is overwritten, so that neither a failure nor a crash can lose it. It lies
// beside the file where the folder takes it, otherwise in the user's state folder. It is
// removed only once the new content is synced; after a crash the next save or opening of the
// file finds it and says where the earlier content is.
class SaveBackup
{
public:
    // Copies the first size bytes of the file open as fd (named file) into a synced backup.
    // Throws EInOutError when no backup can be made; the file is then untouched.
    SaveBackup(const std::string& file, int fd, std::uint64_t size);
    SaveBackup(const SaveBackup&) = delete;
    SaveBackup& operator=(const SaveBackup&) = delete;
    // Leaves the backup where it is unless it was discarded.
    ~SaveBackup() = default;

    const std::string& path() const { return path_; }

    // Puts the backup's content back into fd and syncs it; false when any step fails.
    bool restoreInto(int fd) const;

    // Removes the backup once the new content no longer needs it. One that cannot be removed is
    // marked as no longer needed (see markNoLongerNeeded), so that no later save or opening
    // takes it for the trace of an interrupted save.
    void discard();

private:
    std::string path_;
    FileDescriptor copy_;
    std::uint64_t size_ = 0;
};

// Marks a backup open as fd, which its finished save could not remove, as no longer needed:
// it keeps no permission bits, which no backup of a save that is still running or was
// interrupted has (they are made for the user to read and write, 0600).
void markNoLongerNeeded(int fd);

// The code of the error of a file that can only be rewritten in place when neither its folder
// nor the state folder takes the backup of its old content; the file is then untouched.
inline constexpr int kNoPlaceForBackup = 103;

// Whether folder is shared, as /tmp is: everyone may add files to it, and its sticky bit keeps
// each user's files from the others. Backups of files in it go to the state folder, where no
// other user can take their names first.
bool isSharedStickyFolder(const std::string& folder);

// The code of the error that reports a kept backup of an interrupted save.
inline constexpr int kEarlierContentKept = 102;

// The passing name of a backup while it is copied, on file systems without unnamed files: the
// backup's name with this added.
inline constexpr const char* kBackupCopySuffix = ".neu";

// Removes the passing copies of file's backups that killed saves left (see removeIfStale).
void removeStaleBackupCopies(const std::string& file);

// Where a backup of file is kept: beside it, or in the state folder.
std::string backupBeside(const std::string& file);
std::string backupInStateFolder(const std::string& file);

// The user's folder for such backups: $XDG_STATE_HOME/zozazurozi, by default
// ~/.local/state/zozazurozi.
std::string backupStateFolder();

// Looks for a backup that an interrupted save of file left; only a regular file of the user's
// own under a backup's name counts, another user's file of that name is left alone and stops
// nothing. One that holds exactly the file's content, or that its save marked as no longer
// needed, is removed; another is given a dated name of its own, which
// no later save uses or overwrites, and noted (see EarlierContentNotices) for the user to be
// told once where the earlier content is; the save or opening goes on. Only a backup that
// cannot be moved so stops it, with an error that names the backup.
void checkForLeftoverBackup(const std::string& file);
