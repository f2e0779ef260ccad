#!/usr/bin/env python3
"""The start of `spellcheck-list -i` on a 1 MB file: the time from the
fork of the program on a terminal of 100 x 30 (a pseudo-terminal) to its
first screen (the line that names the first word's place has been written),
beside `aspell check` on the same file, in one run. Each program is then
left without writing (x; aspell: x, its exit without saving). The run of
`spellcheck-list FILE` (the list, to /dev/null) is timed beside them: the
walk looks all the file's words up before its first screen. Prints a
markdown table of the median, the fastest and the slowest of RUNS starts.

The file: N_BYTES of words drawn, with a fixed seed, from the dictionary's
own words, eight to a line, one word in fifty misspelt by a swap of two
letters, so that the first screen comes after the whole file has been
looked through (the walk finds every unknown word first).

Usage: bench/interactive_start.py SPELLCHECK_LIST DICT [RUNS]
Environment: BENCH_WORK (default /tmp/spelltools-bench/interactive),
N_BYTES (default 1000000).
"""

import fcntl
import os
import pty
import random
import select
import shutil
import statistics
import struct
import subprocess
import sys
import termios
import time


def make_text(dict_path, size):
    with open(dict_path, encoding="ascii", errors="replace") as f:
        words = [w.strip() for w in f if w.strip().isalpha()]
    rng = random.Random(24)
    out = []
    total = 0
    n = 0
    while total < size:
        w = rng.choice(words)
        n += 1
        if n % 50 == 0 and len(w) > 3:
            i = rng.randrange(len(w) - 1)
            w = w[:i] + w[i + 1] + w[i] + w[i + 2:]
        sep = "\n" if n % 8 == 0 else " "
        out.append(w + sep)
        total += len(w) + 1
    return "".join(out)[:size]


def start_time(argv, env, ready, leave):
    """Seconds from the fork to the output holding `ready`."""
    begin = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        os.execvpe(argv[0], argv, env)
    seen = b""
    elapsed = None
    deadline = begin + 30
    while time.perf_counter() < deadline:
        r, _, _ = select.select([fd], [], [], 1)
        if not r:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
        if ready in seen:
            elapsed = time.perf_counter() - begin
            break
    os.write(fd, leave)
    # Drain until the program has ended.
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    os.close(fd)
    if elapsed is None:
        sys.exit("%s: no first screen: %r" % (argv[0], seen[-300:]))
    return elapsed


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, dict_path = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    work = os.environ.get("BENCH_WORK", "/tmp/spelltools-bench/interactive")
    size = int(os.environ.get("N_BYTES", "1000000"))
    os.makedirs(work + "/home", exist_ok=True)
    text = make_text(dict_path, size)
    path = work + "/text.txt"
    with open(path, "w") as f:
        f.write(text)
    env = dict(os.environ, HOME=work + "/home", TERM="xterm-256color",
               LANG="C.UTF-8")
    env.pop("SPELLCHECK_DICT", None)
    rows = [
        ("spellcheck-list -i", [program, "-i", "--dict=" + dict_path, path],
         b"word 1 of", b"x"),
    ]
    if shutil.which("aspell"):
        # aspell's first screen ends with its key lines, x) Exit among them,
        # after the suggestions; `x` exits it without saving.
        rows.append(("aspell check", ["aspell", "check", "--dont-backup",
                                      path], b"x) Exit", b"x"))
    # One start of each before the timing, so that every file is cached.
    for _, argv, ready, leave in rows:
        start_time(argv, env, ready, leave)
    times = {name: [] for name, _, _, _ in rows}
    for _ in range(runs):
        for name, argv, ready, leave in rows:
            times[name].append(start_time(argv, env, ready, leave))
    # The list of the same file, to /dev/null, as the time of the lookups
    # alone, and the count of its unknown words.
    listed = subprocess.run([program, "--dict=" + dict_path, path], env=env,
                            stdout=subprocess.PIPE, check=False).stdout
    times["spellcheck-list (the list)"] = []
    for _ in range(runs):
        begin = time.perf_counter()
        subprocess.run([program, "--dict=" + dict_path, path], env=env,
                       stdout=subprocess.DEVNULL, check=False)
        times["spellcheck-list (the list)"].append(time.perf_counter() - begin)
    rows.append(("spellcheck-list (the list)", None, None, None))
    print("To the first screen on a terminal of 100 x 30, %d bytes, %d words, "
          "%d of them unknown; median of %d starts:" %
          (len(text), len(text.split()), listed.count(b"\n"), runs))
    print()
    print("| program | median ms | fastest ms | slowest ms |")
    print("|---|---:|---:|---:|")
    for name, _, _, _ in rows:
        t = times[name]
        print("| %s | %.1f | %.1f | %.1f |" %
              (name, 1000 * statistics.median(t), 1000 * min(t),
               1000 * max(t)))


if __name__ == "__main__":
    main()
