// What the replaying thread of a long redraw could not leave to other threads, whatever they
// took over: its turns, through the turn tape, and its positions, in order. Beside the turn
// chain (the floor of any replay) and in the same iterations, for the walk of the window's long
// redraw: that pass with nothing projected in several forms, and the redraw itself at the
// window's size on one thread. If the pass alone costs most of the redraw, projecting, clipping
// and drawing on other threads cannot bring the redraw near the chain. Where the processor has
// AVX, two of the forms again with each axis in one 256-bit register.

#include "bench/CpuClock.h"
#include "bench/Programs.h"
#include "bench/TurnChain.h"
#include "commands/Pumoliste_U.h"
#include "engine/Redraw.h"
#include "engine/ReplayEngine.h"
#include "engine/ReplayStep.h"
#include "engine/TurnCache.h"

#include <benchmark/benchmark.h>

#include <array>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <string>
#include <vector>

namespace {

// The window's picture at 1600 x 1000.
constexpr int kWidth = 1190;
constexpr int kHeight = 920;

// The pass in its forms; positions go into chunks of kChunkMoves, a ring of kChunks of them, as
// they would go to threads that project them.
class PositionPass
{
public:
    static constexpr std::size_t kChunkMoves = 4096;
    static constexpr std::size_t kChunks = 16;

    // A turn picked out of the records beforehand.
    struct Turn
    {
        std::uint8_t turned, towards;
        double w;
    };

    // A block of the store's records (a loop built for another target cannot call the store's
    // template).
    struct Block
    {
        const tbefehl* records;
        std::size_t n;
    };

    explicit PositionPass(const std::vector<tbefehl>& records)
        : positions_(kChunkMoves * kChunks)
    {
        for (const tbefehl& b : records) {
            const ReplayStep& step = kReplaySteps[b.befehl];
            if (step.kind == ReplayStep::turn) {
                turnList_.push_back({ step.turned, step.towards, step.valueOf(b) });
                turnValues_.push_back(turtle_detail::sinCosOf(step.valueOf(b)));
            }
        }
        headings_.resize(turnList_.size());
        wideHeadings_.resize(4 * turnList_.size());
        widePositions_.resize(4 * kChunkMoves * kChunks);
    }

    // The replay's own loop without the projection: one branch per record on what it is, the
    // axes in an array indexed by the step; with kStore every move's position is stored.
    template<bool kStore> void indexed(const CommandStore& records, TurnCache& turns)
    {
        std::array<tvektor, 3> axes = kStart;
        tvektor at {};
        tvektor* out = positions_.data();
        tvektor* end = out + kChunkMoves;
        std::size_t position = 0;
        std::size_t chunk = 0;
        turns.startTape();
        records.forEachBlockIn(0, records.size(), [&](const tbefehl* block, std::size_t n) {
            for (const tbefehl* b = block; b != block + n; ++b) {
                prefetchAhead(b);
                const ReplayStep& step = kReplaySteps[b->befehl];
                const double w = step.valueOf(*b);
                if (step.kind == ReplayStep::move) {
                    at = turtle_detail::plus(at, turtle_detail::times(axes[0], w));
                    if constexpr (kStore) {
                        *out++ = at;
                        if (out == end) [[unlikely]] {
                            chunk = (chunk + 1) % kChunks;
                            out = positions_.data() + chunk * kChunkMoves;
                            end = out + kChunkMoves;
                        }
                    }
                } else if (step.kind == ReplayStep::turn) {
                    turtle_detail::turnAxes(axes[step.turned], axes[step.towards],
                                            turns.sinCos(w, position));
                }
            }
        });
        turns.stopTape(position);
        benchmark::DoNotOptimize(at);
        benchmark::DoNotOptimize(axes);
        benchmark::DoNotOptimize(positions_.data());
    }

    // The axes in three locals (registers), one case per pair a turn turns.
    void named(const CommandStore& records, TurnCache& turns)
    {
        tvektor richtung = kStart[0], links = kStart[1], oben = kStart[2];
        tvektor at {};
        tvektor* out = positions_.data();
        tvektor* end = out + kChunkMoves;
        std::size_t position = 0;
        std::size_t chunk = 0;
        turns.startTape();
        records.forEachBlockIn(0, records.size(), [&](const tbefehl* block, std::size_t n) {
            for (const tbefehl* b = block; b != block + n; ++b) {
                prefetchAhead(b);
                const ReplayStep& step = kReplaySteps[b->befehl];
                const double w = step.valueOf(*b);
                if (step.kind == ReplayStep::move) {
                    at = turtle_detail::plus(at, turtle_detail::times(richtung, w));
                    *out++ = at;
                    if (out == end) [[unlikely]] {
                        chunk = (chunk + 1) % kChunks;
                        out = positions_.data() + chunk * kChunkMoves;
                        end = out + kChunkMoves;
                    }
                } else if (step.kind == ReplayStep::turn) {
                    const turtle_detail::SinCos& cs = turns.sinCos(w, position);
                    switch (step.turned) {
                    case 0:
                        turtle_detail::turnAxes(richtung, links, cs);
                        break;
                    case 1:
                        turtle_detail::turnAxes(links, oben, cs);
                        break;
                    default:
                        turtle_detail::turnAxes(oben, richtung, cs);
                        break;
                    }
                }
            }
        });
        turns.stopTape(position);
        benchmark::DoNotOptimize(at);
        benchmark::DoNotOptimize(richtung);
        benchmark::DoNotOptimize(links);
        benchmark::DoNotOptimize(oben);
        benchmark::DoNotOptimize(positions_.data());
    }

    // The turns alone, picked out beforehand (as threads could pick them out ahead of the
    // replaying one), each through the tape, the heading after it stored.
    void turnsOnly(TurnCache& turns)
    {
        std::array<tvektor, 3> axes = kStart;
        tvektor* out = headings_.data();
        std::size_t position = 0;
        turns.startTape();
        for (const Turn& t : turnList_) {
            turtle_detail::turnAxes(axes[t.turned], axes[t.towards], turns.sinCos(t.w, position));
            *out++ = axes[0];
        }
        turns.stopTape(position);
        benchmark::DoNotOptimize(axes);
        benchmark::DoNotOptimize(headings_.data());
    }

    // The same with every cosine and sine at hand: what the indexed axes cost on their own.
    void turnsPrecomputed()
    {
        std::array<tvektor, 3> axes = kStart;
        tvektor* out = headings_.data();
        const turtle_detail::SinCos* cs = turnValues_.data();
        for (const Turn& t : turnList_) {
            turtle_detail::turnAxes(axes[t.turned], axes[t.towards], *cs++);
            *out++ = axes[0];
        }
        benchmark::DoNotOptimize(axes);
        benchmark::DoNotOptimize(headings_.data());
    }

#if defined(__x86_64__)
    // The axes as four doubles each (the fourth unused) in 256-bit registers and loads: one
    // multiplication or addition for all three coordinates.
    __attribute__((target("avx"))) void turnsPrecomputedWide()
    {
        alignas(32) double axes[3][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } };
        double* out = wideHeadings_.data();
        const turtle_detail::SinCos* cs = turnValues_.data();
        for (const Turn& t : turnList_) {
            const __m256d a = _mm256_load_pd(axes[t.turned]);
            const __m256d b = _mm256_load_pd(axes[t.towards]);
            const __m256d c = _mm256_set1_pd(cs->c);
            const __m256d sn = _mm256_set1_pd(cs->s);
            const __m256d ns = _mm256_set1_pd(-cs->s);
            ++cs;
            _mm256_store_pd(axes[t.turned],
                            _mm256_add_pd(_mm256_mul_pd(a, c), _mm256_mul_pd(b, sn)));
            _mm256_store_pd(axes[t.towards],
                            _mm256_add_pd(_mm256_mul_pd(a, ns), _mm256_mul_pd(b, c)));
            _mm256_storeu_pd(out, _mm256_load_pd(axes[0]));
            out += 4;
        }
        _mm256_zeroupper();
        benchmark::DoNotOptimize(axes);
        benchmark::DoNotOptimize(wideHeadings_.data());
    }

    // The replay's pass in that form: turns through the tape, every position stored.
    __attribute__((target("avx"))) void wide(const std::vector<Block>& blocks, TurnCache& turns)
    {
        alignas(32) double axes[3][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } };
        __m256d at = _mm256_setzero_pd();
        double* out = widePositions_.data();
        double* end = out + 4 * kChunkMoves;
        std::size_t position = 0;
        std::size_t chunk = 0;
        turns.startTape();
        for (const Block& block : blocks) {
            for (const tbefehl* b = block.records; b != block.records + block.n; ++b) {
                prefetchAhead(b);
                const ReplayStep& step = kReplaySteps[b->befehl];
                const double w = step.valueOf(*b);
                if (step.kind == ReplayStep::move) {
                    at = _mm256_add_pd(at,
                                       _mm256_mul_pd(_mm256_load_pd(axes[0]), _mm256_set1_pd(w)));
                    _mm256_storeu_pd(out, at);
                    out += 4;
                    if (out == end) [[unlikely]] {
                        chunk = (chunk + 1) % kChunks;
                        out = widePositions_.data() + 4 * chunk * kChunkMoves;
                        end = out + 4 * kChunkMoves;
                    }
                } else if (step.kind == ReplayStep::turn) {
                    const turtle_detail::SinCos& cs = turns.sinCos(w, position);
                    const __m256d a = _mm256_load_pd(axes[step.turned]);
                    const __m256d bb = _mm256_load_pd(axes[step.towards]);
                    const __m256d c = _mm256_set1_pd(cs.c);
                    _mm256_store_pd(axes[step.turned],
                                    _mm256_add_pd(_mm256_mul_pd(a, c),
                                                  _mm256_mul_pd(bb, _mm256_set1_pd(cs.s))));
                    _mm256_store_pd(axes[step.towards],
                                    _mm256_add_pd(_mm256_mul_pd(a, _mm256_set1_pd(-cs.s)),
                                                  _mm256_mul_pd(bb, c)));
                }
            }
        }
        turns.stopTape(position);
        alignas(32) double last[4];
        _mm256_store_pd(last, at);
        _mm256_zeroupper();
        benchmark::DoNotOptimize(last);
        benchmark::DoNotOptimize(axes);
        benchmark::DoNotOptimize(widePositions_.data());
    }

#endif

private:
    static constexpr std::array<tvektor, 3> kStart
        = { tvektor { 1, 0, 0 }, tvektor { 0, 1, 0 }, tvektor { 0, 0, 1 } };

    std::vector<tvektor> positions_;
    std::vector<Turn> turnList_;
    std::vector<turtle_detail::SinCos> turnValues_;
    std::vector<tvektor> headings_;
    std::vector<double> wideHeadings_;
    std::vector<double> widePositions_;
};

void report(benchmark::State& state, const std::string& name, const PhaseClock& clock,
            const PhaseClock& chain)
{
    state.counters[name + "_cpu_ms"]
        = benchmark::Counter(clock.milliseconds(), benchmark::Counter::kAvgIterations);
    state.counters[name + "_per_chain"] = clock.milliseconds() / chain.milliseconds();
}

void BM_SequentialPass(benchmark::State& state)
{
    const std::vector<tbefehl> program = walkProgram(static_cast<std::size_t>(state.range(0)));
    const TurnChain chain(program);
    tpumoliste liste;
    setUpPicture(liste, kWidth, kHeight, clBlack, clWhite);
    for (const tbefehl& b : program)
        liste.anfuegen(b);
    TurnCache turns;
    PositionPass pass(program);
    std::vector<PositionPass::Block> blocks;
    liste.records().forEachBlockIn(0, liste.records().size(), [&](const tbefehl* b, std::size_t n) {
        blocks.push_back({ b, n });
    });
    tpumo view;
    view.xrotieren(30);
    view.yrotieren(20);
    view.zrotieren(10);
    ReplayEngine::Settings settings;
    settings.keepPictures = false;
    ReplayEngine engine(settings);
    const auto redraw = [&] {
        liste.clearscreen();
        liste.aufkurs(view);
        liste.bildzeichnen(engine);
        benchmark::DoNotOptimize(liste.Bits());
    };
    // Once untimed: the tapes fill.
    pass.indexed<true>(liste.records(), turns);
    redraw();

    PhaseClock chainClock, bareClock, storingClock, namedClock, turnsClock, precomputedClock,
        redrawClock, wideTurnsClock, wideClock;
    for (auto _ : state) {
        chainClock.run([&] { chain.run(); });
        bareClock.run([&] { pass.indexed<false>(liste.records(), turns); });
        storingClock.run([&] { pass.indexed<true>(liste.records(), turns); });
        namedClock.run([&] { pass.named(liste.records(), turns); });
        turnsClock.run([&] { pass.turnsOnly(turns); });
        precomputedClock.run([&] { pass.turnsPrecomputed(); });
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx")) {
            wideTurnsClock.run([&] { pass.turnsPrecomputedWide(); });
            wideClock.run([&] { pass.wide(blocks, turns); });
        }
#endif
        redrawClock.run(redraw);
    }
    state.counters["chain_cpu_ms"]
        = benchmark::Counter(chainClock.milliseconds(), benchmark::Counter::kAvgIterations);
    report(state, "pass", bareClock, chainClock);
    report(state, "storing", storingClock, chainClock);
    report(state, "named_axes", namedClock, chainClock);
    report(state, "turns_only", turnsClock, chainClock);
    report(state, "turns_precomputed", precomputedClock, chainClock);
    report(state, "redraw", redrawClock, chainClock);
    report(state, "wide_turns_precomputed", wideTurnsClock, chainClock);
    report(state, "wide", wideClock, chainClock);
    state.counters["storing_per_redraw"] = storingClock.milliseconds() / redrawClock.milliseconds();
}

} // namespace

BENCHMARK(BM_SequentialPass)
    ->ArgName("n")
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
