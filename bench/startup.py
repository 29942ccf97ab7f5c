#!/usr/bin/env python3
"""Start-up benchmark: the time from starting an IRC client to its NICK line at a local listener.

A listener on 127.0.0.1 (a free port) takes one connection (and answers "CAP LS" with an empty
list, since a client that asks waits for it before its NICK); the clock runs from just before the
client is started (fork and exec) to the read that brings a line beginning with "NICK ". The client
is then ended and its temporary home removed. Each client starts with a fresh home:

  wyst      build/release/wyst -s127.0.0.1:PORT with a first-start identity in WYST_HOME/wyst.ini
            (no dialog at start or on connect), offscreen (QT_QPA_PLATFORM=offscreen) and on a display
            (an Xvfb of our own with openbox running, QT_QPA_PLATFORM=xcb)
  irssi     irssi --home=HOME -c 127.0.0.1 -p PORT -n NICK on a terminal of our own (a pty, 80x24)
  weechat   weechat-headless --dir HOME -r '/server add ...; /connect ...'

Runs are interleaved (one start of each client per round, the order turning each round); the clients
are pinned with taskset (--cpu), the display server, the window manager and this script to --peer-cpus.
The table gives the median, the lowest and the highest of the runs, in milliseconds, and the median
of the CPU time the client's threads had used when its NICK came (from /proc/PID/task/*/schedstat;
the pinned core may be shared with other work, which the wall times include and this does not).

    bench/startup.py                                 # 10 rounds: wyst offscreen and on a display, irssi, weechat
    bench/startup.py --wyst base=/path/to/other/wyst --wyst new=build/release/wyst --peers ''
    bench/startup.py --show-lines                    # also print what each client sent up to its NICK line

Python 3 standard library only; Xvfb, openbox, xprop, irssi and weechat-headless from the system
(WYST_BENCH_PACKAGES in tools/lib/packages.sh).
"""
import argparse, os, pty, shutil, signal, socket, statistics, struct, subprocess, sys, tempfile, termios
import fcntl, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))
NICK = "starttest"


class Listener:
    """One accepted connection read until a NICK line has come; the arrival time is kept."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(1)
        self.port = self.sock.getsockname()[1]
        self.nick_at = None
        self.pid = None
        self.cpu_ms = None
        self.received = b""
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        try:
            conn, _ = self.sock.accept()
        except OSError:
            self.done.set()
            return
        with conn:
            while self.nick_at is None:
                data = conn.recv(65536)
                now = time.perf_counter()
                if not data:
                    break
                if b"CAP LS" in data and b"CAP LS" not in self.received:
                    # A client that negotiates capabilities waits for the list before its NICK.
                    conn.sendall(b":start.test CAP * LS :\r\n")
                self.received += data
                if self.received.startswith(b"NICK ") or b"\nNICK " in self.received:
                    self.nick_at = now
                    self.cpu_ms = cpu_time_ms(self.pid)
            self.done.set()
            # Keep the connection open a moment for the rest of the registration (--show-lines).
            conn.settimeout(0.2)
            try:
                while True:
                    data = conn.recv(65536)
                    if not data:
                        break
                    self.received += data
            except OSError:
                pass

    def close(self):
        self.sock.close()


def cpu_time_ms(pid):
    """The time the process's threads have run so far (their schedstat), in milliseconds."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
    except (OSError, TypeError, ValueError):
        return None
    return total / 1e6


def pinned(cpus, argv):
    return ["taskset", "-c", cpus] + argv if cpus else argv


def fresh_env(home, extra):
    env = dict(os.environ)
    run = os.path.join(home, ".run")
    os.makedirs(run, mode=0o700, exist_ok=True)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_RUNTIME_DIR=run)
    env.pop("DISPLAY", None)
    env.update(extra)
    return env


def start_wyst(binary, display):
    def start(home, port, cpus):
        with open(os.path.join(home, "wyst.ini"), "w") as f:
            f.write("[Wyst]\nuser=Start Test\nemail=%s@localhost\nnick=%s\nanick=%s_\n"
                    "host=StartSERVER:127.0.0.1:%d\n\n" % (NICK, NICK, NICK, port))
            # The setup dialog at start (second field of n2) and the channels folder on connect off.
            f.write("[options]\nn2=,0\nn4=,,,,,,,,,,,,,,,,,,,0\n")
        extra = {"WYST_HOME": home}
        if display:
            extra.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
        else:
            extra.update(QT_QPA_PLATFORM="offscreen")
        env = fresh_env(home, extra)
        argv = pinned(cpus, [binary, "-s127.0.0.1:%d" % port])
        t0 = time.perf_counter()
        proc = subprocess.Popen(argv, env=env, cwd=home, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return t0, proc, None
    return start


def drain(fd):
    try:
        while os.read(fd, 65536):
            pass
    except OSError:
        pass


def start_irssi(home, port, cpus):
    with open(os.path.join(home, "config"), "w") as f:
        f.write('settings = {\n  core = { real_name = "Start Test"; user_name = "%s"; nick = "%s";\n'
                '           settings_autosave = "no"; };\n};\n' % (NICK, NICK))
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    env = fresh_env(home, {"TERM": "xterm"})
    argv = pinned(cpus, ["irssi", "--home=%s" % home, "-c", "127.0.0.1", "-p", str(port), "-n", NICK])
    t0 = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, cwd=home, stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True)
    os.close(slave)
    threading.Thread(target=drain, args=(master,), daemon=True).start()
    return t0, proc, master


def start_weechat(home, port, cpus):
    run = "; ".join(["/server add s 127.0.0.1/%d -notls" % port, "/set irc.server.s.nicks %s" % NICK,
                     "/set irc.server.s.username %s" % NICK, "/set irc.server.s.realname Start Test",
                     "/connect s"])
    env = fresh_env(home, {})
    argv = pinned(cpus, ["weechat-headless", "--dir", home, "-r", run])
    t0 = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, cwd=home, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    return t0, proc, None


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def one_start(start, cpus, timeout):
    home = tempfile.mkdtemp(prefix="startup-")
    listener = Listener()
    master = None
    try:
        t0, proc, master = start(home, listener.port, cpus)
        listener.pid = proc.pid
        listener.done.wait(timeout)
        elapsed = (listener.nick_at - t0) * 1000.0 if listener.nick_at is not None else None
        if elapsed is not None:
            listener.thread.join(0.5)
        stop(proc)
        return elapsed, listener.cpu_ms, listener.received
    finally:
        listener.close()
        if master is not None:
            os.close(master)
        shutil.rmtree(home, ignore_errors=True)


class Display:
    """An Xvfb of our own with openbox on it, both pinned to the peer cores."""

    def __init__(self, cpus, size):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(pinned(cpus, ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
                                                   "-nolisten", "tcp"]),
                                     pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.wm_home = tempfile.mkdtemp(prefix="startup-wm-")
        env = fresh_env(self.wm_home, {"DISPLAY": self.name})
        self.wm = subprocess.Popen(pinned(cpus, ["openbox"]), env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self._wait_for_wm(env)

    def _wait_for_wm(self, env):
        # openbox names its check window on the root once it manages the screen.
        deadline = time.time() + 10
        while time.time() < deadline:
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                 capture_output=True, text=True).stdout
            if "window id" in out:
                return
            time.sleep(0.05)
        raise SystemExit("openbox did not start")

    def close(self):
        for proc in (self.wm, self.xvfb):
            stop(proc)
        shutil.rmtree(self.wm_home, ignore_errors=True)


def registration_lines(data):
    lines = data.split(b"\n")
    return [line.rstrip(b"\r").decode("utf-8", "replace") for line in lines if line.strip()]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--cpu", default="14", help="cores of the clients (taskset -c); '' for none")
    ap.add_argument("--peer-cpus", default="0-2", help="cores of Xvfb, openbox and this script")
    ap.add_argument("--wyst", action="append", default=[],
                    help="LABEL=PATH of a Wyst build (repeatable); default wyst=build/release/wyst")
    ap.add_argument("--modes", default="offscreen,display", help="Wyst's modes: offscreen, display")
    ap.add_argument("--peers", default="irssi,weechat", help="other clients: irssi, weechat ('' for none)")
    ap.add_argument("--screen", default="1280x1024x24")
    ap.add_argument("--timeout", type=float, default=20.0)
    ap.add_argument("--show-lines", action="store_true", help="print the lines each client sent, once")
    args = ap.parse_args()

    if args.peer_cpus:
        os.sched_setaffinity(0, {c for part in args.peer_cpus.split(",") for c in _cpu_range(part)})
    builds = []
    for item in args.wyst or ["wyst=" + os.path.join(HERE, "..", "build", "release", "wyst")]:
        label, _, path = item.partition("=")
        if not path:
            label, path = os.path.basename(os.path.dirname(os.path.abspath(item))), item
        builds.append((label, os.path.abspath(path)))
    modes = [m for m in args.modes.split(",") if m]
    display = Display(args.peer_cpus, args.screen) if "display" in modes else None
    clients = []
    for label, path in builds:
        for mode in modes:
            clients.append(("%s %s" % (label, mode),
                            start_wyst(path, display.name if mode == "display" else None)))
    peers = {"irssi": start_irssi, "weechat": start_weechat}
    for name in [p for p in args.peers.split(",") if p]:
        clients.append((name, peers[name]))

    times = {name: [] for name, _ in clients}
    cpu = {name: [] for name, _ in clients}
    shown = set()
    try:
        for round_index in range(args.runs):
            order = clients[round_index % len(clients):] + clients[:round_index % len(clients)]
            for name, start in order:
                elapsed, cpu_ms, received = one_start(start, args.cpu, args.timeout)
                times[name].append(elapsed)
                if cpu_ms is not None:
                    cpu[name].append(cpu_ms)
                if args.show_lines and name not in shown:
                    shown.add(name)
                    print("%s sent:" % name)
                    for line in registration_lines(received):
                        print("    " + line)
                time.sleep(0.1)
    finally:
        if display is not None:
            display.close()

    print("| client | median ms | lowest | highest | CPU ms to the NICK, median | runs with a NICK |")
    print("|---|---|---|---|---|---|")
    for name, _ in clients:
        done = [t for t in times[name] if t is not None]
        used = "%.1f" % statistics.median(cpu[name]) if cpu[name] else "-"
        if done:
            print("| %s | %.1f | %.1f | %.1f | %s | %d/%d |" % (name, statistics.median(done), min(done), max(done),
                                                                used, len(done), len(times[name])))
        else:
            print("| %s | - | - | - | - | 0/%d |" % (name, len(times[name])))
    for name, _ in clients:
        print("%s: %s" % (name, " ".join("%.1f" % t if t is not None else "-" for t in times[name])),
              file=sys.stderr)


def _cpu_range(part):
    first, _, last = part.partition("-")
    return range(int(first), int(last or first) + 1)


if __name__ == "__main__":
    main()
