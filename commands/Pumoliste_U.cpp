#include "commands/Pumoliste_U.h"

#include "commands/FileErrors.h"
#include "commands/Repetition.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

void tpumoliste::entnehmen(tbefehl& b)
{
    if (belegt()) {
        b = liste_.back();
        liste_.pop_back();
        unchanged_.count = std::min(unchanged_.count, liste_.size());
    }
    startsetzen();
}

void tpumoliste::wiederholen(std::size_t anzahl, std::size_t mal, std::uint64_t room)
{
    const std::string problem = repetitionProblem(anzahl, mal, liste_.size(), room);
    if (!problem.empty())
        throw std::invalid_argument(problem);
    const std::size_t before = liste_.size();
    const std::size_t first = before - anzahl;
    // Where in the pattern the next appended record is.
    std::size_t next = 0;
    try {
        liste_.appendRuns(anzahl * mal, [&](tbefehl* out, std::size_t count) {
            // Records never move, so the pattern is read where it lies, a run at a time.
            while (count > 0) {
                const std::size_t from = first + next;
                const std::size_t inBlock = from & (CommandStore::kBlockSize - 1);
                const std::size_t n
                    = std::min({ count, anzahl - next, CommandStore::kBlockSize - inBlock });
                const tbefehl* source = &liste_[from];
                out = std::copy(source, source + n, out);
                count -= n;
                next = next + n == anzahl ? 0 : next + n;
            }
        });
    } catch (const std::bad_alloc&) {
        // One change of the list, or none.
        liste_.truncate(before);
        startsetzen();
        throw errorWithCode(kOutOfMemory);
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
