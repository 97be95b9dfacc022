"""Prints the ratios between benchmarks of one run (medians) against the targets."""
import json
import sys

with open(sys.argv[1]) as f:
    data = json.load(f)

median = {}
counters = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median" or b.get("run_type") == "iteration":
        name = b.get("run_name", b["name"])
        median.setdefault(name, b["real_time"])
        if b.get("aggregate_name") == "median":
            median[name] = b["real_time"]
        if "bytes_per_command" in b:
            counters[name] = b["bytes_per_command"]


def get(name):
    return median.get(name)


def ratio(label, a, b, target):
    ta, tb = get(a), get(b)
    if ta is None or tb is None:
        print(f"{label:55s} (not measured)")
        return
    r = ta / tb
    verdict = "met" if r <= target else "NOT met"
    print(f"{label:55s} {ta:9.2f} / {tb:9.2f} ms = {r:5.2f}  (target <= {target}: {verdict})")


print()
print("Ratios (medians)")
for n in (10000, 100000, 1000000):
    ratio(f"Redraw/QPainterLines sphere n={n}", f"BM_Redraw/program:0/n:{n}",
          f"BM_QPainterLines/program:0/n:{n}", 0.75)
    ratio(f"Redraw/QPainterLines walk n={n}", f"BM_Redraw/program:1/n:{n}",
          f"BM_QPainterLines/program:1/n:{n}", 1.0)
t = get("BM_Redraw/program:0/n:1000000")
if t is not None:
    print(f"{'Redraw sphere n=1000000 within one 60 Hz frame':55s} {t:9.2f} ms (target <= 16.7: "
          f"{'met' if t <= 16.7 else 'NOT met'})")
ratio("Append/Redraw sphere n=1000000", "BM_Append/n:1000000", "BM_Redraw/program:0/n:1000000", 1.1)
ratio("Open/RawRead n=1000000", "BM_Open/n:1000000", "BM_RawRead/n:1000000", 3.0)
ratio("Save/RawRead n=1000000", "BM_Save/n:1000000", "BM_RawRead/n:1000000", 3.0)
ratio("Save/RawWrite (same bytes, flushed) n=1000000", "BM_Save/n:1000000", "BM_RawWrite/n:1000000", 3.0)
for name, value in counters.items():
    print(f"{'Memory ' + name:55s} {value:9.2f} bytes per command (target <= 32: "
          f"{'met' if value <= 32 else 'NOT met'})")
