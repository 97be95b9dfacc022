#include "engine/KeptPicture.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace {

// Bits, not values: a view with a NaN in it is the same view again.
std::size_t pixelCount(int width, int height)
{
    return static_cast<std::size_t>(std::max(width, 0))
        * static_cast<std::size_t>(std::max(height, 0));
}

// The smallest rectangle holding both, clipped to the picture.
TRect unite(const TRect& a, const TRect& b, int width, int height)
{
    return TRect { std::clamp(std::min(a.Left, b.Left), 0, width),
                   std::clamp(std::min(a.Top, b.Top), 0, height),
                   std::clamp(std::max(a.Right, b.Right), 0, width),
                   std::clamp(std::max(a.Bottom, b.Bottom), 0, height) };
}

} // namespace

KeptPicture::KeptPicture(const KeepLimits& limits)
    : limits_(limits)
    , spacing_(limits.firstSpacing)
{
}

KeptPicture::Key KeptPicture::keyOf(const tpumo& view, const tpumo& turtle, TColor background)
{
    Key k {};
    k.view = View::of(view, turtle.zoom);
    k.width = turtle.Width();
    k.height = turtle.Height();
    k.fill = turtle.Canvas().Brush.Color;
    k.background = background;
    return k;
}

bool KeptPicture::hasKey(const Key& key) const
{
    return hasKey_ && sameBits(key.view, key_.view) && key.width == key_.width
        && key.height == key_.height && key.fill == key_.fill && key.background == key_.background;
}

std::size_t KeptPicture::picturesInBudget(int width, int height) const
{
    const std::size_t bytes = std::max<std::size_t>(pixelCount(width, height), 1) * 4;
    return limits_.budgetBytes / bytes;
}

bool KeptPicture::pays(int width, int height, std::size_t commands) const
{
    if (picturesInBudget(width, height) == 0)
        return false;
    if (limits_.pixelsPerCommand == 0)
        return true;
    return commands > 0 && commands >= pixelCount(width, height) / limits_.pixelsPerCommand;
}

std::size_t KeptPicture::mostCheckpoints() const
{
    // Two pictures of the budget are the latest and the one before it.
    const std::size_t pictures = picturesInBudget(key_.width, key_.height);
    return std::min(limits_.mostCheckpoints, pictures > 2 ? pictures - 2 : 0);
}

const KeptPicture::Checkpoint* KeptPicture::startingPoint(const Key& key, std::size_t last) const
{
    if (!hasKey(key))
        return nullptr;
    const Checkpoint* best = nullptr;
    const auto consider = [&best, last](const Checkpoint& c) {
        if (c.index <= last && (best == nullptr || c.index > best->index))
            best = &c;
    };
    for (const Checkpoint& c : checkpoints_)
        consider(c);
    if (hasPrevious_)
        consider(previous_);
    if (hasLatest_)
        consider(latest_);
    return best;
}

void KeptPicture::release()
{
    hasKey_ = false;
    hasLatest_ = false;
    latest_ = Checkpoint {};
    hasPrevious_ = false;
    previous_ = Checkpoint {};
    latestDiffers_.reset();
    checkpoints_ = {};
    spare_ = {};
    spacing_ = limits_.firstSpacing;
}

void KeptPicture::startOver(const Key& key)
{
    if (!hasKey_ || key.width != key_.width || key.height != key_.height) {
        // Buffers of another size are of no use: a smaller picture frees them.
        release();
    } else {
        dropCheckpointsAfter(0);
        hasLatest_ = false;
        hasPrevious_ = false;
    }
    key_ = key;
    hasKey_ = true;
    resumed_ = Resumed::other;
    // A checkpoint closer than this to the last costs more to copy than the replay it saves.
    const std::size_t paying = limits_.pixelsPerCommand == 0
        ? 1
        : std::bit_ceil(pixelCount(key.width, key.height) / limits_.pixelsPerCommand + 1);
    spacing_ = std::max(limits_.firstSpacing, paying);
}

void KeptPicture::resumeFrom(const Checkpoint& from)
{
    resumed_ = &from == &latest_ ? Resumed::latest
        : &from == &previous_    ? Resumed::previous
                                 : Resumed::other;
    dropCheckpointsAfter(from.index);
}

void KeptPicture::forgetFrom(std::size_t n)
{
    if (n == 0) {
        // The list was cleared (or replaced): nothing of it is worth its memory any more.
        release();
        return;
    }
    if (hasLatest_ && latest_.index > n)
        hasLatest_ = false;
    if (hasPrevious_ && previous_.index > n)
        hasPrevious_ = false;
    dropCheckpointsAfter(n);
}

void KeptPicture::dropCheckpointsAfter(std::size_t index)
{
    while (!checkpoints_.empty() && checkpoints_.back().index > index) {
        spare_.push_back(std::move(checkpoints_.back()));
        checkpoints_.pop_back();
    }
}

void KeptPicture::keep(Checkpoint& target, const tpumo& turtle, std::size_t index,
                       std::size_t turnTape)
{
    const std::uint32_t* pixels = turtle.Bits();
    target.pixels.assign(pixels, pixels + pixelCount(turtle.Width(), turtle.Height()));
    target.turtle = { replayStateOf(turtle), turnTape };
    target.index = index;
}

void KeptPicture::passed(const tpumo& turtle, std::size_t index, std::size_t turnTape)
{
    const std::size_t most = mostCheckpoints();
    if (most == 0)
        return;
    if (checkpoints_.size() >= most) {
        spacing_ *= 2;
        std::vector<Checkpoint> thinned;
        for (Checkpoint& c : checkpoints_) {
            if (c.index % spacing_ == 0)
                thinned.push_back(std::move(c));
            else
                spare_.push_back(std::move(c));
        }
        checkpoints_ = std::move(thinned);
    }
    if (index % spacing_ != 0)
        return;
    // Taking a spare buffer or making one keeps checkpoints and spares within `most`.
    Checkpoint c;
    if (!spare_.empty()) {
        c = std::move(spare_.back());
        spare_.pop_back();
    }
    keep(c, turtle, index, turnTape);
    checkpoints_.push_back(std::move(c));
}

void KeptPicture::keepWithin(Checkpoint& target, const tpumo& turtle, std::size_t index,
                             std::size_t turnTape, const TRect& stale)
{
    const std::size_t width = static_cast<std::size_t>(turtle.Width());
    const std::uint32_t* pixels = turtle.Bits();
    for (int y = stale.Top; y < stale.Bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        std::copy(pixels + row + stale.Left, pixels + row + stale.Right,
                  target.pixels.begin() + static_cast<std::ptrdiff_t>(row + stale.Left));
    }
    target.turtle = { replayStateOf(turtle), turnTape };
    target.index = index;
}

void KeptPicture::keepLatest(const tpumo& turtle, std::size_t index, std::size_t turnTape,
                             const TRect* drawn)
{
    const int width = turtle.Width(), height = turtle.Height();
    // The buffer that takes the new latest holds the previous picture but where the latest
    // differed from it; the turtle's picture is the one the replay started from but where it
    // drew. Where it started from the latest, the latest's buffer becomes the previous one.
    const bool fromLatest = hasLatest_ && resumed_ == Resumed::latest;
    const bool fromPrevious = hasPrevious_ && resumed_ == Resumed::previous;
    resumed_ = Resumed::other;
    std::optional<TRect> stale;
    if (hasLatest_ && latest_.index < index && picturesInBudget(key_.width, key_.height) >= 2) {
        if (fromLatest && hasPrevious_ && latestDiffers_ && drawn != nullptr)
            stale = unite(*latestDiffers_, *drawn, width, height);
        std::swap(latest_, previous_);
        hasPrevious_ = true;
        latestDiffers_.reset();
        if (fromLatest && drawn != nullptr)
            latestDiffers_ = *drawn;
    } else {
        if (fromPrevious && latestDiffers_ && drawn != nullptr)
            stale = unite(*latestDiffers_, *drawn, width, height);
        latestDiffers_.reset();
        if (fromPrevious && drawn != nullptr)
            latestDiffers_ = *drawn;
    }
    if (stale && latest_.pixels.size() == pixelCount(width, height))
        keepWithin(latest_, turtle, index, turnTape, *stale);
    else
        keep(latest_, turtle, index, turnTape);
    hasLatest_ = true;
}

void KeptPicture::restore(tpumo& turtle, const Checkpoint& from)
{
    std::copy(from.pixels.begin(), from.pixels.end(), turtle.Canvas().Bits());
    // An empty replay leaves pen colour and pen state as they were; every command sets them.
    restoreReplayState(turtle, from.turtle.motion, from.index > 0);
}

std::size_t KeptPicture::bytes() const
{
    std::size_t total = latest_.pixels.capacity() + previous_.pixels.capacity();
    for (const Checkpoint& c : checkpoints_)
        total += c.pixels.capacity();
    for (const Checkpoint& c : spare_)
        total += c.pixels.capacity();
    return total * sizeof(std::uint32_t);
}
