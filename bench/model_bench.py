#!/usr/bin/env python3
"""The printable model's speed and memory, pmo-render as a whole process.

Usage: bench/model_bench.py PMO_RENDER [REPETITIONS]

Each pair of runs that a target compares alternates within every repetition, so that both see
the same load; the medians are compared. Wall and CPU (user + system) times and the peak
resident memory come from wait4's rusage of each process. State the machine's load with the
figures: the other runs on the machine count as part of every measurement.
"""
import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import time

VW, RW, RE, LI, KVO, KHI, NRE, NLI = range(1, 9)


def record(code, value, colour=0, pen=True):
    return struct.pack("<B7xdI?3x", code, float(value), colour, pen)


def write(path, records):
    with open(path, "wb") as f:
        f.write(b"".join(records))


def star(n):
    return [record(VW, 200) if i % 2 == 0 else record(RE, 144) for i in range(n)]


def walk(n, seed=3):
    rng = random.Random(seed)
    out = []
    for _ in range(n):
        code = rng.randint(1, 8)
        value = rng.randint(1, 30) if code <= 2 else rng.choice([30, 45, 90, 144])
        out.append(record(code, value, rng.choice([0, 0xFF, 0xFF0000])))
    return out


def run(args, cpus=None):
    """One process: wall seconds, CPU seconds, peak resident MB, exit status. The peak a child
    reports includes what its parent held when it was forked, so this process stays small: the
    drawings are written by a process of their own."""
    if cpus:
        args = ["taskset", "-c", ",".join(str(c) for c in sorted(cpus))] + args
    start = time.monotonic()
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, os.waitstatus_to_exitcode(status)


def medians(pairs, repetitions):
    """Runs every command of pairs in turn, repetitions times; the median of each."""
    results = {name: [] for name, _ in pairs}
    for _ in range(repetitions):
        for name, (args, cpus) in pairs:
            wall, cpu, peak, status = run(args, cpus)
            if status != 0:
                sys.exit(f"{name}: pmo-render failed with status {status}")
            results[name].append((wall, cpu, peak))
    return {name: tuple(statistics.median(r[k] for r in runs) for k in range(3))
            for name, runs in results.items()}


def target(label, value, limit, unit, lower_is_better=True):
    met = value <= limit if lower_is_better else value >= limit
    sign = "<=" if lower_is_better else ">="
    print(f"  {label}: {value:.3g}{unit} (target {sign} {limit:.3g}{unit}) "
          f"{'met' if met else 'NOT MET'}")


NAMES = ("star10", "star1e5", "one", "walk1e6", "retrace1e7")


def make(work):
    """Writes the drawings into the folder work."""
    for name, records in (("star10", star(10)), ("star1e5", star(100000)),
                          ("one", [record(VW, 100)]), ("walk1e6", walk(1000000))):
        write(os.path.join(work, name + ".pmo"), records)
    with open(os.path.join(work, "retrace1e7.pmo"), "wb") as f:
        block = (record(VW, 100) + record(RW, 100)) * 5000
        for _ in range(1000):
            f.write(block)


def main():
    if sys.argv[1] == "--make":
        make(sys.argv[2])
        return
    render = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cores = len(os.sched_getaffinity(0))
    work = tempfile.mkdtemp(prefix="zoz-model-bench-")
    subprocess.run([sys.executable, __file__, "--make", work], check=True)
    paths = {name: os.path.join(work, name + ".pmo") for name in NAMES}

    def stl(name, fmt="stl"):
        return [render, paths[name], "-o", os.path.join(work, f"{name}.{fmt}")]

    print(f"Model benchmarks: {cores} cores, load {os.getloadavg()[0]:.1f} "
          f"{os.getloadavg()[1]:.1f} {os.getloadavg()[2]:.1f}")
    m = medians([("star10", (stl("star10"), None)), ("star1e5", (stl("star1e5"), None))],
                repetitions)
    for name, (wall, cpu, peak) in m.items():
        print(f"  {name}: wall {wall:.3f} s, CPU {cpu:.3f} s, peak {peak:.0f} MB")
    target("STL of the 10^5 star / STL of the 10-command star, wall",
           m["star1e5"][0] / m["star10"][0], 2, "x")

    read = [render, "--size", "1x1", "--no-glyph", paths["retrace1e7"], "-o",
            os.path.join(work, "read.png")]
    m = medians([("read1e7", (read, None)), ("line", (stl("one"), None)),
                 ("retrace1e7", (stl("retrace1e7"), None))], repetitions)
    for name, (wall, cpu, peak) in m.items():
        print(f"  {name}: wall {wall:.3f} s, CPU {cpu:.3f} s, peak {peak:.0f} MB")
    target("STL of 10^7 retraces / (reading and replaying them + one line's STL), wall",
           m["retrace1e7"][0] / (m["read1e7"][0] + m["line"][0]), 2, "x")

    all_cores = set(os.sched_getaffinity(0))
    two = set(sorted(all_cores)[:2])
    m = medians([("walk1e6 stl", (stl("walk1e6"), None)),
                 ("walk1e6 3mf", (stl("walk1e6", "3mf"), None)),
                 ("walk1e6 stl, 2 cores", (stl("walk1e6"), two)),
                 ("walk1e6 3mf, 2 cores", (stl("walk1e6", "3mf"), two))], repetitions)
    for name, (wall, cpu, peak) in m.items():
        print(f"  {name}: wall {wall:.3f} s, CPU {cpu:.3f} s, CPU/wall {cpu / wall:.1f}, "
              f"peak {peak:.0f} MB")
    wall, cpu, _ = m["walk1e6 stl"]
    target(f"STL of a 10^6-command 3D walk on {cores} cores, wall", wall, 2, " s")
    target(f"its CPU/wall / {cores} cores", cpu / wall / cores, 0.6, "", lower_is_better=False)
    target("peak memory of any STL/3MF of the 10^6 walk, 2 or all cores",
           max(v[2] for v in m.values()), 256, " MB")
    for f in os.listdir(work):
        os.unlink(os.path.join(work, f))
    os.rmdir(work)


if __name__ == "__main__":
    main()
