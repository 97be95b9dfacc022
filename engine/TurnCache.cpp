#include "engine/TurnCache.h"

#include "platform/StdGaps.h"

const TurnCache::SinCos& TurnCache::uncached(double w, std::size_t tapePosition)
{
    const auto bits = zoz::bit_cast<std::uint64_t>(w);
    if (taping_ && tapePosition < tape_.size() && tape_[tapePosition].bits == bits) {
        return tape_[tapePosition].value;
    }
    Entry& slot = cache_[slotOf(bits)];
    slot = { bits, turtle_detail::sinCosOf(w) };
    if (taping_) {
        if (tapePosition >= tape_.size()) {
            // New entries stand for the angle 0.0 until a turn that misses the cache writes them.
            tape_.resize(tapePosition + 1);
        }
        tape_[tapePosition] = slot;
    }
    return slot.value;
}

void TurnCache::stopTape(std::size_t position)
{
    taping_ = false;
    if (tape_.size() > position) {
        tape_.resize(position);
    }
}
