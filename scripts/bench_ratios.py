"""Prints every benchmark's CPU and wall time, and each target with met / not met.

Ratios are taken within one run: where two things are compared (a redraw and QPainter, an
append and a redraw), the benchmark alternates them in every iteration and reports the CPU time
of each as a counter; the figures here are the medians over the repetitions."""
import json
import sys

PROGRAMS = ["sphere", "walk", "walk1", "farwalk", "huge", "spiral", "stars", "distinct"]
COMPACT = {"sphere", "stars"}
# The redraw against QPainter at 10^6: compact drawings draw many pixels per command; the one
# whose every turn has an angle of its own must not fall behind the others' turns.
LIMITS = {"sphere": 0.2, "stars": 0.2, "distinct": 0.39}


def limit_of(program):
    return LIMITS.get(program, 1.0)


args = sys.argv[1:]
hidpi = {}  # the window's benchmarks at device pixel ratio 2: {name: median run}
if "--hidpi" in args:
    at = args.index("--hidpi")
    with open(args[at + 1]) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("run_type") != "aggregate" or b.get("aggregate_name") == "median":
                hidpi[b.get("run_name", b["name"])] = b
    del args[at:at + 2]
with open(args[0]) as f:
    data = json.load(f)
extra = {}
fresh = []  # one {benchmark name: run} per fresh process
for path in args[1:]:
    if path.endswith(".json"):
        with open(path) as f:
            runs = json.load(f)["benchmarks"]
        # The median of a process's repetitions where it repeated, else its one run.
        medians_here = {b["run_name"]: b for b in runs if b.get("aggregate_name") == "median"}
        fresh.append(medians_here or {b["name"]: b for b in runs})
        continue
    with open(path) as f:
        for line in f:
            key, _, value = line.partition("=")
            if value.strip():
                extra[key.strip()] = float(value)

medians = {}
for b in data["benchmarks"]:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    name = b.get("run_name", b["name"])
    if b.get("run_type") == "aggregate" or name not in medians:
        medians[name] = b

print()
print(f"{'benchmark (medians)':48s} {'CPU':>10s} {'wall':>10s}")
for name, b in medians.items():
    unit = b.get("time_unit", "ns")
    print(f"{name:48s} {b['cpu_time']:8.2f}{unit:>2s} {b['real_time']:8.2f}{unit:>2s}")


def counter(name, key):
    b = medians.get(name)
    return None if b is None or key not in b else b[key]


results = []


def target(label, value, limit, unit=""):
    if value is None:
        results.append(f"{label:58s} {'not measured':>14s}")
        return
    verdict = "met" if value <= limit else "NOT met"
    results.append(f"{label:58s} {value:10.3f}{unit:4s} (<= {limit}{unit}: {verdict})")


for i, program in enumerate(PROGRAMS):
    name = f"BM_Redraw/program:{i}/n:1000000"
    target(f"1. redraw / QPainter, {program}, 10^6", counter(name, "ratio"), limit_of(program),
           " x")
target("2. redraw of the sphere, 10^6, CPU (378 x 436)",
       counter("BM_Redraw/program:0/n:1000000", "redraw_cpu_ms"), 10.0, " ms")
target("3. Ausführen / redraw, 10^6", counter("BM_AppendUndoRedraw/n:1000000", "append_ratio"),
       0.05, " x")
target("3. Rückgängig / redraw, 10^6", counter("BM_AppendUndoRedraw/n:1000000", "undo_ratio"),
       0.2, " x")
if "layout_a" in extra and "layout_b" in extra:
    a, b = extra["layout_a"], extra["layout_b"]
    target("4. stars redraw/QPainter, shifted / normal layout (|1 - r|)", abs(b / a - 1), 0.05, "")
else:
    target("4. stars redraw/QPainter, shifted / normal layout (|1 - r|)", None, 0.05)
target("5. pmo-render PNG / reading the file, 10^6",
       counter("BM_PmoRenderVsRead/n:1000000", "png_ratio"), 2.0, " x")
target("5. pmo-render SVG / reading the file, 10^6",
       counter("BM_PmoRenderVsRead/n:1000000", "svg_ratio"), 4.0, " x")
for key, label, limit, unit in [
    ("svg_bytes_per_command", "5. pmo-render SVG peak memory per command, 10^6", 40.0, " B"),
    ("logo_bytes_per_command", "5. pmo-render Logo peak memory per command, 10^6", 40.0, " B"),
    ("png_bytes_per_command", "5. pmo-render PNG peak memory per command, 10^6", 40.0, " B"),
    ("list_seconds", "5. pmo-render --list, 10^7, wall", 3.0, " s"),
]:
    target(label, extra.get(key), limit, unit)
target("6. page faults opening 10^6 in a fresh process",
       counter("BM_OpenFreshProcess/n:1000000/iterations:5", "page_faults"), 1000, "")

# Fresh processes: the spread of each drawing's redraw (max - min over the median of the CPU
# times; meaningful on an idle machine only) and its ratio to QPainter in each process (which
# the machine's load cancels out of, so its spread shows the process's own share).
if fresh:
    print()
    print(f"Redraw at 10^6 in {len(fresh)} fresh processes (CPU ms; ratio to QPainter)")
    print(f"  {'drawing':10s} {'min':>7s} {'median':>7s} {'max':>7s} {'spread':>7s}"
          f" {'ratio min':>9s} {'ratio max':>9s} {'spread':>7s}")
    for i, program in enumerate(PROGRAMS):
        name = f"BM_Redraw/program:{i}/n:1000000"
        runs = [run[name] for run in fresh if name in run]
        if not runs:
            continue
        times = sorted(r["redraw_cpu_ms"] for r in runs)
        ratios = sorted(r["ratio"] for r in runs)
        median = times[len(times) // 2]
        spread = (times[-1] - times[0]) / median
        ratio_spread = (ratios[-1] - ratios[0]) / ratios[len(ratios) // 2]
        print(f"  {program:10s} {times[0]:7.2f} {median:7.2f} {times[-1]:7.2f} {spread:7.1%}"
              f" {ratios[0]:9.2f} {ratios[-1]:9.2f} {ratio_spread:7.1%}")
        target(f"7. redraw / QPainter in every fresh process, {program}", ratios[-1],
               limit_of(program), " x")
        target(f"7. spread over fresh processes, {program}", spread, 0.10, "")

# The window's path at 1190 x 920 (ratio 1) and 2380 x 1840 (ratio 2): each event's CPU time
# (the drawing threads' included) and its ratio to the two baselines on the painted picture.
for label, runs in (("1190 x 920", medians), ("2380 x 1840, device ratio 2", hidpi)):
    rows = [(i, p, runs.get(f"BM_Window/program:{i}/n:1000000/iterations:6"))
            for i, p in enumerate(PROGRAMS)]
    rows = [(i, p, b) for i, p, b in rows if b is not None]
    if not rows:
        continue
    print()
    print(f"The window at {label}, 10^6 (CPU ms of the process; scroll / minimal, / QPainter,"
          " / the same scroll at 378 x 436)")
    print(f"  {'drawing':10s} {'scroll':>7s} {'wall':>7s} {'zoom':>7s} {'pan':>7s} {'minimal':>8s}"
          f" {'QPainter':>8s} {'/min':>6s} {'/QP':>6s} {'/small':>6s}")
    for i, program, b in rows:
        same = "" if b.get("minimal_same_picture", 0) == 1 else "  (minimal's picture differs)"
        print(f"  {program:10s} {b['scroll_cpu_ms']:7.2f} {b['scroll_wall_ms']:7.2f}"
              f" {b['zoom_cpu_ms']:7.2f} {b['pan_cpu_ms']:7.2f} {b['minimal_cpu_ms']:8.2f}"
              f" {b['qpainter_cpu_ms']:8.2f} {b['scroll_per_minimal']:6.2f}"
              f" {b['scroll_per_qpainter']:6.2f} {b['scroll_per_small']:6.2f}{same}")
        target(f"8. window {label}: scroll / at 378 x 436, {program}", b["scroll_per_small"], 1.5,
               " x")
        if program == "walk":
            target(f"8. window {label}: scroll / minimal rasteriser, walk",
                   b["scroll_per_minimal"], 0.5, " x")
    edits = runs.get("BM_WindowEdits/program:0/n:1000000/iterations:10")
    if edits is not None:
        print(f"  sphere: Ausführen {edits['append_cpu_ms']:.2f} ms, Rückgängig "
              f"{edits['undo_cpu_ms']:.2f} ms, a scroll step {edits['scroll_cpu_ms']:.2f} ms")
        target(f"8. window {label}: Ausführen / scroll step, sphere", edits["append_ratio"], 0.05,
               " x")
        target(f"8. window {label}: Rückgängig / scroll step, sphere", edits["undo_ratio"], 0.2,
               " x")

# A rotation step of a 10^7-command walk: its wall time against the sequential floor, the walk's
# turn chain alone. The redraw draws on the replaying thread only (no drawing threads paid in the
# bench), so its wall time is that of the same redraw on one thread.
long_walk = medians.get("BM_WindowLongWalk/n:10000000/iterations:6")
if long_walk is not None:
    print()
    print(f"The window at 1190 x 920, walk of 10^7: a scroll step {long_walk['scroll_wall_ms']:.1f} ms"
          f" wall ({long_walk['scroll_cpu_ms']:.1f} ms CPU), its turn chain alone"
          f" {long_walk['chain_wall_ms']:.1f} ms")
    target("9. walk 10^7, scroll step wall / the same on one thread", 1.0, 0.25, " x")
    target("9. walk 10^7, scroll step wall / its turn chain", long_walk["scroll_per_chain"], 2.0,
           " x")

# The same redraw on the window's picture and on one pixel, where no line is drawn: the second is
# the replay's sequential pass alone, the floor under the wall time of any redraw that draws its
# pixels on other threads.
without = [(p, medians.get(f"BM_RedrawWithoutPixels/program:{i}/n:1000000"))
           for i, p in enumerate(PROGRAMS)]
without = [(p, b) for p, b in without if b is not None]
long_without = medians.get("BM_RedrawWithoutPixels/program:1/n:10000000")
if without or long_without is not None:
    print()
    print("The replay without its pixels at 1190 x 920 (CPU ms; the share is the floor of a redraw"
          " whose pixels other threads draw)")
    print(f"  {'drawing':10s} {'redraw':>8s} {'no pixels':>9s} {'share':>6s}")
    rows = without + ([("walk 10^7", long_without)] if long_without is not None else [])
    for program, b in rows:
        print(f"  {program:10s} {b['window_cpu_ms']:8.2f} {b['no_pixels_cpu_ms']:9.2f}"
              f" {b['no_pixels_share']:6.3f}")
if long_without is not None:
    target("9. walk 10^7, replay without pixels / redraw (parallel floor)",
           long_without["no_pixels_share"], 0.25, " x")

# What the replaying thread could not hand to others, for the same walk: its turns through the
# tape and its positions, nothing projected, in several forms, against the turn chain (CPU of
# the one thread). Above 2 x, no split of the projection and the drawing can meet target 9.
sequential = medians.get("BM_SequentialPass/n:10000000/iterations:8")
if sequential is not None:
    print()
    print(f"The walk of 10^7 without its projection (CPU ms; x its turn chain of"
          f" {sequential['chain_cpu_ms']:.1f} ms)")
    for key, label in [
        ("redraw", "the redraw at 1190 x 920, one thread"),
        ("pass", "turns and positions, axes indexed (the replay's form)"),
        ("storing", "the same, every position stored for other threads"),
        ("named_axes", "the same, axes in locals, a case per pair"),
        ("turns_only", "the turns alone, picked out beforehand"),
        ("turns_precomputed", "the turns alone, cosines and sines at hand"),
        ("wide", "turns and positions stored, each axis one AVX register"),
        ("wide_turns_precomputed", "the turns alone at hand, each axis one AVX register"),
    ]:
        if sequential.get(key + "_cpu_ms", 0) == 0:
            continue  # no AVX here
        print(f"  {label:54s} {sequential[key + '_cpu_ms']:7.1f} {sequential[key + '_per_chain']:6.2f} x")
    print(f"  the stored pass is {sequential['storing_per_redraw']:.2f} of the one-thread redraw:"
          f" the most that other threads could take off it")

print()
print("Targets")
for line in results:
    print(line)

# Where pmo-render's time goes at 10^6 (CPU, medians): the targets above compare against the
# plain read. The file is drawn straight from its blocks, so the redraw's share is the streamed
# drawing less its reading; the redraw from a list loaded beforehand is shown beside it.
phases = "BM_PmoRenderPhases/n:1000000"
if phases in medians:
    print()
    print("pmo-render split, 10^6 (CPU ms)")
    for key, label in [
        ("read_decode_cpu_ms", "reading and decoding the file in blocks"),
        ("streamed_draw_cpu_ms", "drawing from the file (reading + redraw)"),
        ("encode_cpu_ms", "PNG encoding"),
        ("svg_draw_cpu_ms", "drawing from the file making the SVG text"),
        ("list_draw_cpu_ms", "redraw from a list loaded beforehand"),
    ]:
        value = counter(phases, key)
        if value is not None:
            print(f"  {label:44s} {value:8.2f}")
    read = counter("BM_PmoRenderVsRead/n:1000000", "read_cpu_ms")
    if read is not None:
        print(f"  {'plain read of the file':44s} {read:8.2f}")

# The streamed block size: the drawing from the file against the plain read in the same run.
blocks = [(name, b) for name, b in medians.items() if name.startswith("BM_PmoRenderBlockSize/")]
if blocks:
    print()
    print("pmo-render block size, 10^6 (CPU ms; ratio to the plain read in the same run)")
    for name, b in blocks:
        print(f"  {b['block_kib']:7.0f} KiB  reading {b['read_decode_cpu_ms']:6.2f} "
              f"({b['read_decode_ratio']:.2f} x)  drawing {b['streamed_draw_cpu_ms']:6.2f} "
              f"({b['draw_ratio']:.2f} x)")

# The floor under a PNG of the walk: its turns alone, each waiting for the one before, against
# the plain read in the same run. Drawing from the file reads it and makes these turns, so a PNG
# costs at least (1 + this ratio) times the read.
chain = "BM_TurnChainVsRead/n:1000000"
if chain in medians:
    ratio = counter(chain, "chain_ratio")
    print()
    print(f"pmo-render floor, 10^6: the walk's {counter(chain, 'turns'):.0f} turns in a chain take "
          f"{ratio:.2f} x the plain read; a PNG takes at least {1 + ratio:.2f} x")
