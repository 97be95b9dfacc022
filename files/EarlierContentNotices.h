#pragma once

#include <string>
#include <vector>

// A file whose save was interrupted (a crash, a kill), found by the next save or opening of it:
// its earlier content was in a backup, which is now kept under a name of its own that no later
// save uses, so that neither blocks the work nor is lost.
struct EarlierContent
{
    std::string file;
    std::string backup; // where the earlier content is kept now

    // "Eine Speicherung von FILE wurde unterbrochen; der frühere Inhalt steht in BACKUP"
    std::string message() const;
};

// Notes a found backup, for the window or pmo-render to tell the user once.
void noteEarlierContent(EarlierContent found);

// The backups noted since the last call, oldest first; they are told only once.
std::vector<EarlierContent> takeEarlierContentNotices();
