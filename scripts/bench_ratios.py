"""Prints every benchmark's CPU and wall time, and each target with met / not met.

Ratios are taken within one run: where two things are compared (a redraw and QPainter, an
append and a redraw), the benchmark alternates them in every iteration and reports the CPU time
of each as a counter; the figures here are the medians over the repetitions."""
import json
import sys

PROGRAMS = ["sphere", "walk", "walk1", "farwalk", "huge", "spiral", "stars"]
COMPACT = {"sphere", "stars"}

with open(sys.argv[1]) as f:
    data = json.load(f)
extra = {}
fresh = []  # one {benchmark name: run} per fresh process
for path in sys.argv[2:]:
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
    limit = 0.2 if program in COMPACT else 1.0
    name = f"BM_Redraw/program:{i}/n:1000000"
    target(f"1. redraw / QPainter, {program}, 10^6", counter(name, "ratio"), limit, " x")
target("2. redraw of the sphere, 10^6, CPU",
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
        limit = 0.2 if program in COMPACT else 1.0
        target(f"7. redraw / QPainter in every fresh process, {program}", ratios[-1], limit, " x")
        target(f"7. spread over fresh processes, {program}", spread, 0.10, "")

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
