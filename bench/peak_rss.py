#!/usr/bin/env python3
"""Peak RSS of Wyst in the flood beside the bare toolkit program, in one run.

Each round runs bench/bare_qt (one window of Wyst's frame size with a list, offscreen, its VmHWM after a
second of its loop) and then every Wyst build given through flood.py's flood (--lines, default 200,000;
started by bench/wyst-flood.sh, its VmHWM as flood.py reports it), interleaved; it prints each run and a
table of the medians with what each build holds above the bare program ("of its own"). --with-text adds
the bare program showing the flood's kinds of characters, plain and bold: the fonts the toolkit loads for them.

    python3 bench/peak_rss.py [--runs 3] [--wyst label=path/to/wyst ...] [--taskset 9-10]

Builds: --bench-dir holds bare_qt (default build/bench/bench); --wyst defaults to build/release/wyst.
"""
import argparse, json, os, statistics, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def bare_peak_mb(program, size, pin, text=False):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory(prefix="bare-qt-") as home:
        env.update(HOME=home, XDG_RUNTIME_DIR=home)
        out = subprocess.run(pin + [program, str(size[0]), str(size[1])] + (["text"] if text else []), env=env,
                             capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("VmHWM"):
            return int(line.split()[1]) / 1024.0
    raise RuntimeError("bare_qt printed no VmHWM: %r" % out)


def wyst_peak_mb(flood, binary, lines, pin):
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        env = dict(os.environ, WYST_FLOOD_BIN=os.path.abspath(binary))
        client = "wyst=%s {home} {port}" % os.path.join(HERE, "wyst-flood.sh")
        subprocess.run(pin + [sys.executable, flood, "--isolate", "--lines", str(lines), "--runs", "1",
                              "--client", client, "--json", report.name],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        runs = json.load(open(report.name))["runs"]
    if not runs or not runs[0].get("ok"):
        raise RuntimeError("the flood did not get through: %r" % runs)
    return runs[0]["peak_rss_mb"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--lines", type=int, default=200000)
    ap.add_argument("--wyst", action="append", default=[], help="label=path of a Wyst build (repeatable)")
    ap.add_argument("--bench-dir", default=os.path.join(ROOT, "build/bench/bench"))
    floods = [os.path.join(ROOT, up, "shared/bench/flood.py") for up in ("..", "../..")]
    ap.add_argument("--flood", default=next((f for f in floods if os.path.exists(f)), floods[0]),
                    help="the flood harness (default: shared/bench/flood.py beside the checkout)")
    ap.add_argument("--size", default="600x600", help="the bare window's size: Wyst's first frame (default %(default)s)")
    ap.add_argument("--taskset", help="cores to pin every program to, e.g. 9-10")
    ap.add_argument("--with-text", action="store_true",
                    help="also the bare program showing the flood's kinds of characters (the fonts they need)")
    args = ap.parse_args()
    builds = [w.partition("=")[::2] if "=" in w else ("wyst", w) for w in args.wyst] or \
        [("wyst", os.path.join(ROOT, "build/release/wyst"))]
    size = tuple(int(v) for v in args.size.split("x"))
    pin = ["taskset", "-c", args.taskset] if args.taskset else []
    bare = os.path.join(args.bench_dir, "bare_qt")
    figures = {"bare Qt": []}
    if args.with_text:
        figures["bare Qt, flood characters"] = []
    for label, _ in builds:
        figures[label] = []
    for run in range(1, args.runs + 1):
        figures["bare Qt"].append(bare_peak_mb(bare, size, pin))
        print("run %d bare Qt %.1f MB" % (run, figures["bare Qt"][-1]), flush=True)
        if args.with_text:
            figures["bare Qt, flood characters"].append(bare_peak_mb(bare, size, pin, text=True))
            print("run %d bare Qt, flood characters %.1f MB" % (run, figures["bare Qt, flood characters"][-1]),
                  flush=True)
        for label, binary in builds:
            figures[label].append(wyst_peak_mb(args.flood, binary, args.lines, pin))
            print("run %d %s %.1f MB" % (run, label, figures[label][-1]), flush=True)
    base = statistics.median(figures["bare Qt"])
    print("\n| program | median peak RSS MB | of its own MB | all runs MB |\n|---|---|---|---|")
    for label, values in figures.items():
        own = "-" if label.startswith("bare Qt") else "%.1f" % (statistics.median(values) - base)
        print("| %s | %.1f | %s | %s |" % (label, statistics.median(values), own,
                                          " ".join("%.1f" % v for v in values)))


if __name__ == "__main__":
    main()
