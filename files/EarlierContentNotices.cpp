/*
 * Collects notices of rescued file contents from any thread until one caller takes them all.
 */
#include "files/EarlierContentNotices.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& noticesLock()
{
    static std::mutex lock;
    return lock;
}

// Call only with noticesLock held; the reference gives no protection of its own.
std::vector<EarlierContent>& notices()
{
    static std::vector<EarlierContent> found;
    return found;
}

} // namespace

std::string EarlierContent::message() const
{
    return "Eine Speicherung von " + file + " wurde unterbrochen; der frühere Inhalt steht in "
        + backup;
}

void noteEarlierContent(EarlierContent found)
{
    const std::lock_guard<std::mutex> hold(noticesLock());
    notices().push_back(std::move(found));
}

std::vector<EarlierContent> takeEarlierContentNotices()
{
    const std::lock_guard<std::mutex> hold(noticesLock());
    // Emptied under the same lock, so no notice is lost or told twice.
    return std::exchange(notices(), {});
}
