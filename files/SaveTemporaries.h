#pragma once

#include <string>

// The temporary files of saves: a new file's passing name beside its target
// (".NAME.zozazurozi-neu-XXXXXXXX", eight hex digits) and a backup's while it is copied
// (".zozazurozi-sicherung.neu"): names that no user's own file plausibly has. A save
// holds an exclusive lock on its temporary while it lives, so that another save can tell a
// living save's file from one that a killed save left, and remove only the latter.

// A fresh passing name beside target for its new content.
std::string temporaryName(const std::string& target);

// Locks the temporary open as fd for as long as the save keeps it open. A file system without
// locks leaves it unlocked: such a temporary may be taken for stale by a save of the same file
// running at the same moment, which then fails that save, never another file.
void lockTemporary(int fd);

// Removes path if it is a regular file of the user's own that no living save holds locked.
void removeIfStale(const std::string& path);

// Removes what killed saves of target left beside it: its temporaries, each only when
// removeIfStale finds it stale.
void removeStaleTemporaries(const std::string& target);
