#!/usr/bin/env python3
"""Channel listing benchmark: how fast does a client take in the answer to LIST?

The harness of ../shared/bench/flood.py (its server session, clients, runs and table) with the flood
replaced by a channel listing: after the join and the settle, the server sends 321, N replies
":flood.test 322 me #channel users :topic" in no sorted order, 323, and then "PING :flood-end".
The listing comes unasked, as a server sends it when LIST was typed before; both Wyst and irssi show it
the same way (Wyst fills its channels list window, irssi prints the rows in its status window).
Measured as in flood.py: wall time from the first 321 byte to the PONG, CPU over that span, peak RSS,
and the time until the client is idle again ("idle after s", the figure to compare).

Channel names and topics are varied and deterministic for a seed: words, syllables, a network-ish prefix
or suffix, some upper case, some "&" names, numbers, a few UTF-8 and colour codes in topics.
Every name is unique, and none has a second character other than a letter or digit
(Wyst hides those by default). "N" in the table is the number of 322 replies (--lines).

For a Wyst client whose home directory holds the channels list file (channels.txt, written by the
listing), the run notes how many rows the file holds when it is not N, and records it as listed_rows.

    python3 bench/list_flood.py --isolate --lines 200000 --runs 3 \\
        --client irssi --client "wyst=$PWD/bench/wyst-flood.sh {home} {port}"

Python 3 standard library only; the flood.py module is imported through flood_harness.py, not copied.
"""
import os
import random
import sys

from flood_harness import flood

WORDS = ("linux python rust golang java kotlin haskell ocaml lisp scheme emacs vim debian ubuntu fedora arch "
         "gentoo freebsd openbsd netbsd gaming music movies anime books chess go poker football hockey "
         "cricket tennis running cycling photo art design radio ham space astro physics math science "
         "history politics news help chat lounge offtopic random social dev ops sec crypto web mobile "
         "android ios mac windows kernel gnome kde xfce wayland qt gtk sql postgres mysql redis docker "
         "k8s cloud aws ai ml data stats bio chem med law finance trading jobs students uni school "
         "coffee tea food cooking beer wine travel city weather").split()
PREFIXES = ["", "", "", "", "", "", "", "", "", "", "", "", "fr-", "de-", "es-", "pt-", "ru-", "pl-", "it-", "nl-", "jp-"]
SUFFIXES = ["", "", "", "", "-dev", "-help", "-offtopic", "-fr", "-de", "-es", "-ops", "-bots", "-social",
            "-chat", "-br", "-nl", "_", "^", "-2", "-test"]
SYL = flood.SYL
SPICE = flood.SPICE
VOCAB = flood.VOCAB


def channel_names(n, rng):
    """n unique channel names (without the leading #), varied and unsorted."""
    seen = set()
    names = []
    while len(names) < n:
        r = rng.random()
        if r < 0.45:
            core = rng.choice(WORDS)
        elif r < 0.8:
            core = rng.choice(WORDS) + rng.choice(["", "-", "_", ""]) + rng.choice(WORDS)
        else:
            core = "".join(rng.choice(SYL) for _ in range(rng.randint(2, 4)))
        name = rng.choice(PREFIXES) + core + rng.choice(SUFFIXES)
        if rng.random() < 0.35:
            name += str(rng.randrange(1, 10 ** rng.randint(1, 4)))
        if rng.random() < 0.15:
            name = name.capitalize() if rng.random() < 0.7 else name.upper()
        name = name[:48]
        key = name.lower()
        if key in seen:
            continue
        seen.add(key)
        names.append(name)
    return names


def topic(rng):
    if rng.random() < 0.12:
        return ""
    words = [rng.choice(SPICE) if rng.random() < 0.02 else rng.choice(VOCAB) for _ in range(rng.randint(2, 24))]
    text = " ".join(words)
    r = rng.random()
    if r < 0.08:
        text = "\x02%s\x02" % text
    elif r < 0.16:
        text = "\x03%d%s\x03" % (rng.randrange(16), text)
    elif r < 0.22:
        text = "[+nt] " + text
    elif r < 0.28:
        text = text + " | http://127.0.0.1:9/%s" % rng.choice(WORDS)
    return text[:300]


class Listing:
    """The listing for one client nick, in the shape flood.run_once and flood.main use."""

    def __init__(self, n, me, seed=1, highlight=0.0):
        del highlight
        rng = random.Random(seed)
        users = []
        for i in range(12):
            base = SYL[i] + SYL[(i * 7) % len(SYL)] + "list"
            users.append({"base": base, "nick": base, "mask": "~%s@host-%d.list.example" % (base, i)})
        self.initial = users
        self.ops = {users[0]["base"]}
        self.voiced = set()
        srv = flood.SRV
        lines = [b":%s 321 %s Channel :Users  Name\r\n" % (srv.encode(), me.encode())]
        names = channel_names(n, rng)
        rng.shuffle(names)
        for name in names:
            hashes = "&" if rng.random() < 0.01 else "#"
            users_n = int(rng.paretovariate(1.2)) + rng.randrange(3)
            lines.append(b":%s 322 %s %s %d :%s\r\n" % (srv.encode(), me.encode(), (hashes + name).encode(),
                                                         users_n, topic(rng).encode("utf-8")))
        lines.append(b":%s 323 %s :End of /LIST\r\n" % (srv.encode(), me.encode()))
        self.lines = lines
        self.counts = {"321": 1, "322": n, "323": 1}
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


_last_rows = {}


def listed_rows(home):
    """Rows of the channels list file in a client's home (its first line is the header), or None."""
    path = os.path.join(home or "", "channels.txt")
    try:
        with open(path, "rb") as f:
            return max(0, sum(1 for _ in f) - 1)
    except OSError:
        return None


_stop_client = flood.stop_client
_run_once = flood.run_once


def stop_client(L, pids, grace=8.0):
    _last_rows["rows"] = listed_rows(L.home)
    _stop_client(L, pids, grace)


def run_once(client, args):
    _last_rows.clear()
    res = _run_once(client, args)
    rows = _last_rows.get("rows")
    if rows is not None:
        res["listed_rows"] = rows
        if rows != args.lines:
            res["notes"].append("channels list file holds %d of %d rows" % (rows, args.lines))
    return res


def main():
    if "--isolate" in sys.argv and os.environ.get("FLOOD_NETNS") != "1":
        env = dict(os.environ, FLOOD_NETNS="1")
        os.execvpe("unshare", ["unshare", "--net", "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)
    flood.Flood = Listing
    flood.stop_client = stop_client
    flood.run_once = run_once
    flood.main()


if __name__ == "__main__":
    main()
