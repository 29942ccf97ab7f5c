#!/usr/bin/env python3
"""Big channel benchmark: how fast does a client join a channel of N nicks, and follow its churn?

The harness of ../shared/bench/flood.py (its server session, clients, runs and table) with the flood
replaced by the join of a big channel: after the join of #flood and the settle, the server sends the
client's own JOIN of #big, the NAMES reply of N nicks in 353 lines of 60 names (in no sorted order, some
with "@" or "+", the client's own nick among them) and the 366, then "PING :names-end"; then --churn NICK
lines (members taking new nicks) and --churn QUIT lines (members leaving), then "PING :flood-end".

Measured as in flood.py: wall time from the first JOIN byte to the PONG of flood-end, CPU over that span,
peak RSS, the time until the client is idle again; and, from the two PONGs, the NAMES phase ("names s":
the first byte to the PONG of names-end) and the churn phase ("churn s": from that PONG to the last).
"N" in the table is the number of nicks (--lines).

    python3 bench/names_flood.py --isolate --lines 100000 --runs 3 \\
        --client irssi --client "wyst=$PWD/bench/wyst-flood.sh {home} {port}"

Python 3 standard library only; the flood.py module is imported through flood_harness.py, not copied.
"""
import os
import random
import statistics
import sys

from flood_harness import flood

BIG = "#big"
NAMES_PER_LINE = 60
CHURN = int(os.environ.get("NAMES_CHURN", "5000"))
NICK_CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
NICK_TAIL = NICK_CHARS + "0123456789_-[]`^|"


def nick_names(n, rng, taken):
    """n nicks unique without regard to letter case, none in taken (lower-cased), in no sorted order."""
    names = []
    while len(names) < n:
        syllables = "".join(rng.choice(flood.SYL) for _ in range(rng.randint(1, 4)))
        tail = "".join(rng.choice(NICK_TAIL) for _ in range(rng.randint(0, 6)))
        name = rng.choice(NICK_CHARS) + syllables + tail
        if rng.random() < 0.2:
            name = name.capitalize()
        name = name[:30]
        key = name.lower()
        if key in taken:
            continue
        taken.add(key)
        names.append(name)
    return names


class BigChannel:
    """The join of #big for one client nick, in the shape flood.run_once and flood.main use."""

    def __init__(self, n, me, seed=1, highlight=0.0):
        del highlight
        rng = random.Random(seed)
        users = []
        for i in range(12):
            base = flood.SYL[i] + flood.SYL[(i * 7) % len(flood.SYL)] + "big"
            users.append({"base": base, "nick": base, "mask": "~%s@host-%d.big.example" % (base, i)})
        self.initial = users
        self.ops = {users[0]["base"]}
        self.voiced = set()
        srv = flood.SRV.encode()
        meb = me.encode()
        taken = {me.lower()} | {u["nick"].lower() for u in users}
        members = nick_names(n - 1, rng, taken)
        prefixed = []
        for name in members:
            r = rng.random()
            prefixed.append(("@" if r < 0.02 else "+" if r < 0.10 else "") + name)
        prefixed.insert(rng.randrange(len(prefixed) + 1), "@" + me)
        lines = [b":%s!%s@127.0.0.1 JOIN :%s\r\n" % (meb, meb, BIG.encode())]
        for at in range(0, len(prefixed), NAMES_PER_LINE):
            chunk = " ".join(prefixed[at:at + NAMES_PER_LINE]).encode()
            lines.append(b":%s 353 %s = %s :%s\r\n" % (srv, meb, BIG.encode(), chunk))
        lines.append(b":%s 366 %s %s :End of /NAMES list.\r\n" % (srv, meb, BIG.encode()))
        self.names_lines = len(lines) - 2
        lines.append(b"PING :names-end\r\n")
        present = list(members)
        rng.shuffle(present)
        renamed = nick_names(min(CHURN, len(present)), rng, taken)
        churn = min(CHURN, len(present))
        for k in range(churn):
            old = present[k]
            lines.append(b":%s!~u@h%d.big.example NICK :%s\r\n" % (old.encode(), k, renamed[k].encode()))
            present[k] = renamed[k]
        rng.shuffle(present)
        for k in range(min(churn, len(present))):
            lines.append(b":%s!~u@q%d.big.example QUIT :Quit: churn %d\r\n" % (present[k].encode(), k, k))
        self.lines = lines
        self.counts = {"nicks": n, "353": self.names_lines, "366": 1, "NICK": churn, "QUIT": churn}
        self.tagged = 0
        self.blob = b"".join(lines)
        self.chunks = []
        pos, size = 0, len(self.blob)
        while pos < size:
            end = self.blob.find(b"\n", min(pos + 65536, size - 1)) + 1 or size
            self.chunks.append(memoryview(self.blob)[pos:end])
            pos = end
        lens = [len(ln) - 2 for ln in lines]
        self.len_min, self.len_max, self.len_mean = min(lens), max(lens), sum(lens) / len(lens)


_session = {}


class Session(flood.Session):
    """The harness's session, keeping the times of its PONGs for the run that closes it."""

    def close(self):
        with self.cond:
            _session["pongs"] = dict(self.pongs)
        super().close()


_run_once = flood.run_once


def run_once(client, args):
    _session.clear()
    res = _run_once(client, args)
    pongs = _session.get("pongs", {})
    if res.get("ok") and "names-end" in pongs and "flood-end" in pongs:
        churn = pongs["flood-end"] - pongs["names-end"]
        res["churn_s"] = churn
        res["names_s"] = res["wall_s"] - churn
    return res


_summarize = flood.summarize


def summarize(clients, results, args):
    rows, table = _summarize(clients, results, args)
    for row in rows:
        ok = [r for r in results if r["client"] == row["client"] and r.get("names_s") is not None]
        if ok:
            row["names_s"] = statistics.median(r["names_s"] for r in ok)
            row["churn_s"] = statistics.median(r["churn_s"] for r in ok)
    phases = "\n| client | N nicks | median names s | median churn s | all names s | all churn s |\n|---|---|---|---|---|---|\n"
    for row in rows:
        ok = [r for r in results if r["client"] == row["client"] and r.get("names_s") is not None]
        phases += "| %s | %d | %s | %s | %s | %s |\n" % (
            row["client"], args.lines, flood.fmt(row.get("names_s"), ".3f"), flood.fmt(row.get("churn_s"), ".3f"),
            " ".join("%.3f" % r["names_s"] for r in ok), " ".join("%.3f" % r["churn_s"] for r in ok))
    return rows, table + phases


def main():
    if "--isolate" in sys.argv and os.environ.get("FLOOD_NETNS") != "1":
        env = dict(os.environ, FLOOD_NETNS="1")
        os.execvpe("unshare", ["unshare", "--net", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)
    flood.Flood = BigChannel
    flood.Session = Session
    flood.run_once = run_once
    flood.summarize = summarize
    flood.main()


if __name__ == "__main__":
    main()
