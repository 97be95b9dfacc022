#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// vzeroupper, which exists only where AVX does: built for AVX on its own, called only after the
// processor said it has it.
[[gnu::target("avx")]] inline void zeroUpperHalves()
{
    _mm256_zeroupper();
}
#endif

// Clears the upper halves of the processor's vector registers where it has the wider AVX ones.
// Code built for plain SSE, as this program's hot loops are, runs at a fraction of its speed
// after code that used the wide registers and left their upper halves set (every SSE
// instruction then waits for the old upper half). Libraries the program calls between redraws,
// Qt's drawing among them, can leave them so. Cheap enough to call before every replay.
inline void clearUpperVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpperHalves();
#endif
}
