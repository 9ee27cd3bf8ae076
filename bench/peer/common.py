"""What the benchmark peers share: pandas (installed when missing), the data of bench/BenchData.h, the
timing loop, the benchmark program's own times and the printed comparison."""
import json
import os
import subprocess
import sys
import time


def ensure_pandas():
    """pandas, installed from Debian's python3-pandas when missing: it is a benchmark peer only."""
    try:
        import pandas  # noqa: F401
    except ImportError:
        command = ["apt-get", "install", "-y", "python3-pandas"]
        if os.geteuid() != 0:
            command.insert(0, "sudo")
        print("installing python3-pandas:", " ".join(command), file=sys.stderr)
        subprocess.run(command, check=True)
    import pandas
    return pandas


class Sequence:
    def __init__(self):
        self.seed = 12345

    def next(self):
        self.seed = (self.seed * 1103515245 + 12345) & 0xFFFFFFFF
        return self.seed >> 8


def frame(pd, rows):
    """N rows by 10 columns C0..C9 of texts and numbers, as the benchmark programs build them."""
    s = Sequence()
    c = {f"C{k}": [None] * rows for k in range(10)}
    for r in range(rows):
        c["C0"][r] = float(r)
        c["C1"][r] = f"cat{s.next() % 100}"
        c["C2"][r] = float(s.next() % 1000)
        c["C3"][r] = f"name{s.next() % rows}"
        c["C4"][r] = (s.next() % 100000) / 100.0
        c["C5"][r] = f"grp{s.next() % 20}"
        c["C6"][r] = float(s.next() % 50)
        c["C7"][r] = f"t{s.next() % 1000}"
        c["C8"][r] = (s.next() % 1000000) / 7.0
        c["C9"][r] = f"x{r % 10}"
    return pd.DataFrame(c)


def best_of(call, repeat):
    """Best time in ms of making the result and releasing it, as the benchmark loop does."""
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        result = call()
        del result
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best * 1000.0


def run_bench(path, sizes):
    """The benchmark program's mean times in ms by (operation, size)."""
    pattern = "/(" + "|".join(str(n) for n in sizes) + ")$"
    output = subprocess.run([path, "--benchmark_format=json", f"--benchmark_filter={pattern}"],
                            check=True, capture_output=True, text=True).stdout
    times = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        name, size = entry["name"].split("/")
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[entry["time_unit"]]
        times[(name[len("BM_"):], int(size))] = entry["real_time"] * scale
    return times


def print_comparison(pd, peer, ours, repeat, width):
    print(f"pandas {pd.__version__}; times in ms (pandas: best of {repeat}; vx: benchmark mean)")
    print(f"{'operation':<{width}} {'rows':>8} {'pandas':>10} {'vx':>10} {'vx/pandas':>10}")
    for (name, rows), time_ms in peer.items():
        mine = ours.get((name, rows))
        ratio = f"{mine / time_ms:10.2f}" if mine else f"{'':>10}"
        shown = f"{mine:10.2f}" if mine else f"{'':>10}"
        print(f"{name:<{width}} {rows:>8} {time_ms:10.2f} {shown} {ratio}")
