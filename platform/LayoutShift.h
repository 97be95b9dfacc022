#pragma once

// In benchmark builds that compare layouts (ZOZ_LAYOUT_SHIFT defined), moves the code that
// follows this line in the including file by ZOZ_LAYOUT_SHIFT bytes; otherwise nothing.
#ifdef ZOZ_LAYOUT_SHIFT
#define ZOZ_STRINGIFY(x) #x
#define ZOZ_SKIP(x) ".skip " ZOZ_STRINGIFY(x)
namespace {
[[gnu::used, gnu::noinline]] void layoutShift()
{
    asm volatile(ZOZ_SKIP(ZOZ_LAYOUT_SHIFT));
}
} // namespace
#endif
