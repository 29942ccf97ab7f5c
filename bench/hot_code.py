#!/usr/bin/env python3
"""Lists the functions of Wyst that start-up and the 200,000-line flood run, for the linker to place together.

Runs one flood (flood.py, started by bench/wyst-flood.sh) with the program under callgrind, and writes
cmake/hot_code.txt: the symbols of the program's functions that ran, in the order they first ran,
which lld reads through --symbol-ordering-file (cmake/code_order.cmake). The program's code is then
mapped by the kernel in fewer 64 KB runs (bench/RESULTS.md, "Peak RSS").

    python3 bench/hot_code.py [--wyst build/release/wyst] [--lines 200000] [--out cmake/hot_code.txt]

Needs valgrind. A function that is renamed or added later is simply linked after the listed ones.
"""
import argparse, collections, glob, os, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def dump_number(name):
    """Callgrind numbers the dumps asked for while it runs (file.1, file.2 ...); the one at exit has none."""
    suffix = name.rsplit(".", 1)[-1]
    return int(suffix) if suffix.isdigit() else 1 << 30


def costs_of(profiles, program):
    """Each function of `program` that ran: the first dump it ran in and its exclusive cost over all."""
    first, costs = {}, collections.Counter()
    for number, name in sorted((dump_number(name), name) for name in profiles):
        ob = fn = None
        skip_next = False
        for line in open(name, errors="replace"):
            if line.startswith("ob="):
                ob = line[3:].strip()
            elif line.startswith("fn="):
                # A recursive call's context is named function'2 and so on.
                fn = line[3:].strip().split("'")[0] if ob and os.path.realpath(ob) == program else None
                if fn is not None:
                    first.setdefault(fn, number)
                    costs[fn] += 0
            elif line.startswith("calls="):
                skip_next = True
            elif line[:1].isdigit() or line[:1] in "+-*":
                if skip_next:
                    skip_next = False
                elif fn is not None:
                    fields = line.split()
                    if len(fields) > 1 and fields[1].isdigit():
                        costs[fn] += int(fields[1])
    return first, costs


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--wyst", default=os.path.join(ROOT, "build/release/wyst"))
    ap.add_argument("--lines", type=int, default=200000)
    ap.add_argument("--out", default=os.path.join(ROOT, "cmake/hot_code.txt"))
    floods = [os.path.join(ROOT, up, "shared/bench/flood.py") for up in ("..", "../..")]
    ap.add_argument("--flood", default=next((f for f in floods if os.path.exists(f)), floods[0]))
    ap.add_argument("--profiles", nargs="*", help="callgrind files already made (no flood is run)")
    args = ap.parse_args()
    program = os.path.realpath(args.wyst)
    with tempfile.TemporaryDirectory(prefix="hot-code-") as work:
        profiles = args.profiles
        if not profiles:
            # The flood harness ends the client with SIGTERM, which callgrind does not outlive: the wrapper
            # has callgrind write what it has every second, and every part is read.
            wrapper = os.path.join(work, "wyst")
            with open(wrapper, "w") as f:
                f.write("#!/bin/sh\n"
                        "valgrind --tool=callgrind --callgrind-out-file=%s/cg.%%p --dump-instr=no --dump-line=no "
                        "--compress-strings=no --compress-pos=no --demangle=no %s \"$@\" 2>/dev/null &\n"
                        "child=$!\n"
                        "trap 'kill -TERM $child' TERM\n"
                        "while kill -0 $child 2>/dev/null; do sleep 1; callgrind_control -d $child >/dev/null 2>&1; done\n"
                        % (work, program))
            os.chmod(wrapper, 0o755)
            env = dict(os.environ, WYST_FLOOD_BIN=wrapper)
            client = "wyst=%s {home} {port}" % os.path.join(HERE, "wyst-flood.sh")
            subprocess.run([sys.executable, args.flood, "--isolate", "--lines", str(args.lines), "--runs", "1",
                            "--connect-timeout", "300", "--timeout", "1800", "--client", client],
                           env=env, check=True, stdout=subprocess.DEVNULL)
            profiles = glob.glob(os.path.join(work, "cg.*"))
        first, costs = costs_of(profiles, program)
    if not costs:
        sys.exit("no function of %s ran in the profiles" % program)
    with open(args.out, "w") as out:
        # In the order they first ran (start-up, the flood, the way out), the costliest first within each
        # second: what runs together lies together, and the code of the way out lies last.
        for function, _ in sorted(costs.items(), key=lambda item: (first[item[0]], -item[1], item[0])):
            out.write(function + "\n")
    print("%d functions written to %s" % (len(costs), args.out))


if __name__ == "__main__":
    main()
