#!/usr/bin/env python3
"""Times the programs and their baselines on the prepared inputs.

Usage: measure.py --bin DIR --inputs DIR --work DIR --driver PATH
                  --runstat PATH --patterns PATH [--runs N]
                  [--set full|headline] [--label TEXT] --json OUT.json

Every figure is the median of --runs runs (3 for the 100 MiB input, at least
21 for the index builds), each taken by runstat: wall time from the fork to
the reaping of the process, and its peak resident set size as the kernel
reports it (wait4's ru_maxrss). Standard output goes to /dev/null. Writes
all figures to the JSON file; report.py makes the tables.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

MB = 1000 * 1000


class Runner:
    def __init__(self, runs, runstat):
        self.runs = runs
        self.runstat = runstat

    def once(self, argv, stdin_path=None, cwd=None, before=None):
        """One run through runstat: (seconds, peak RSS KiB, CPU seconds)."""
        if before:
            before()
        cmd = [self.runstat, stdin_path or os.devnull, cwd or os.getcwd()]
        cmd += argv
        res = subprocess.run(cmd, stdout=subprocess.PIPE, check=True)
        wall, rss, cpu, status = res.stdout.split()
        if int(status) >= 126:
            sys.exit("%s did not run (status %s)" % (argv, status.decode()))
        return float(wall), int(rss), float(cpu)

    def median(self, argv, stdin_path=None, cwd=None, before=None, runs=None):
        n = runs or self.runs
        results = [self.once(argv, stdin_path, cwd, before) for _ in range(n)]
        return {
            "seconds": statistics.median(r[0] for r in results),
            "max_rss_kib": statistics.median(r[1] for r in results),
            "cpu_seconds": statistics.median(r[2] for r in results),
            "runs": n,
        }


def count_words(path):
    """White-space-separated words, as wc -w counts them in the C locale."""
    count = 0
    tail = b""
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 20)
            if not block:
                break
            data = tail + block
            parts = data.split()
            # The last part may go on in the next block.
            if parts and not data[-1:].isspace():
                tail = parts.pop()
            else:
                tail = b""
            count += len(parts)
    return count + (1 if tail else 0)


def checker_dir(work, dict_src, program):
    """A directory of its own for each program and dictionary: the two
    programs sample the dictionary differently, so each needs its own
    dictdx."""
    d = os.path.join(work, "run", os.path.basename(os.path.dirname(dict_src)),
                     program)
    os.makedirs(d, exist_ok=True)
    shutil.copyfile(dict_src, os.path.join(d, "dict"))
    return d


def remove_index(d):
    def action():
        try:
            os.remove(os.path.join(d, "dictdx"))
        except FileNotFoundError:
            pass
    return action


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--inputs", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--driver", required=True)
    ap.add_argument("--runstat", required=True)
    ap.add_argument("--patterns", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--set", default="full", choices=["full", "headline"])
    ap.add_argument("--label", default="")
    ap.add_argument("--json", required=True)
    args = ap.parse_args()

    r = Runner(args.runs, args.runstat)
    inp = lambda name: os.path.join(args.inputs, name)
    prog = lambda name: os.path.abspath(os.path.join(args.bin, name))
    rows = []

    def add(group, name, input_name, argv, stdin=None, cwd=None, before=None,
            runs=None, size_path=None):
        sys.stderr.write("  %s: %s on %s\n" % (group, name, input_name))
        m = r.median(argv, stdin, cwd, before, runs)
        path = size_path or stdin
        m.update(group=group, name=name, input=input_name,
                 bytes=os.path.getsize(path), words=words[path])
        rows.append(m)
        return m

    words = {}
    for name in ("prose-25m.txt", "random-25m.txt", "hyph-words-10m.txt",
                 "prose-1mib.txt", "prose-10mib.txt", "prose-100mib.txt",
                 "dict-10k/dict", "dict-35k/dict", "dict-100k/dict"):
        words[inp(name)] = count_words(inp(name))

    dicts = {k: inp("dict-%s/dict" % k) for k in ("10k", "35k", "100k")}
    dirs = {}
    for k, src in dicts.items():
        for p in ("spellcheck", "spellcheck-small"):
            dirs[(k, p)] = checker_dir(args.work, src, p)
            # The index is built once here, so that the timed runs load it.
            r.once([prog(p)], cwd=dirs[(k, p)], before=remove_index(dirs[(k, p)]))

    hyph = [prog("hyphenate")]
    driver = [args.driver, args.patterns]

    # Throughput on the three main inputs, with the 35k dictionary.
    for text in ("prose-25m.txt", "random-25m.txt"):
        for p in ("spellcheck", "spellcheck-small"):
            add("check", p, text, [prog(p), inp(text)], cwd=dirs[("35k", p)],
                size_path=inp(text))
        # spellcheck-list shares spellcheck's index.
        add("check", "spellcheck-list", text, [prog("spellcheck-list"), inp(text)],
            cwd=dirs[("35k", "spellcheck")], size_path=inp(text))
        add("check", "aspell list", text, ["aspell", "--lang=en", "list"],
            stdin=inp(text))
        add("check", "wc -w", text, ["wc", "-w", inp(text)],
            size_path=inp(text))
        add("check", "cat", text, ["cat", inp(text)], size_path=inp(text))
    for text in ("hyph-words-10m.txt", "prose-25m.txt"):
        add("hyphenate", "hyphenate", text, hyph, stdin=inp(text))
        add("hyphenate", "libhyphen driver", text, driver, stdin=inp(text))
        if text == "hyph-words-10m.txt":
            add("hyphenate", "wc -w", text, ["wc", "-w", inp(text)],
                size_path=inp(text))
            add("hyphenate", "cat", text, ["cat", inp(text)],
                size_path=inp(text))

    # The first run, which builds dictdx, against wc -w on the dictionary.
    build_keys = ("35k",) if args.set == "headline" else ("10k", "35k", "100k")
    for k in build_keys:
        for p in ("spellcheck", "spellcheck-small"):
            d = dirs[(k, p)]
            add("build", p, "dict-%s" % k, [prog(p)], cwd=d,
                before=remove_index(d), runs=max(args.runs, 21),
                size_path=dicts[k])
            remove_index(d)()
            r.once([prog(p)], cwd=d)  # leave a built index behind
        add("build", "wc -w", "dict-%s" % k, ["wc", "-w", dicts[k]],
            runs=max(args.runs, 21), size_path=dicts[k])

    if args.set == "full":
        # Time against text size; the two ends also give the peak memory.
        for text in ("prose-1mib.txt", "prose-10mib.txt", "prose-100mib.txt"):
            runs = 3 if "100" in text else None
            for p in ("spellcheck", "spellcheck-small"):
                add("scale-text", p, text, [prog(p), inp(text)],
                    cwd=dirs[("35k", p)], runs=runs, size_path=inp(text))
            add("scale-text", "spellcheck-list", text,
                [prog("spellcheck-list"), inp(text)],
                cwd=dirs[("35k", "spellcheck")], runs=runs, size_path=inp(text))
            add("scale-text", "hyphenate", text, hyph, stdin=inp(text),
                runs=runs)
            add("scale-text", "libhyphen driver", text, driver,
                stdin=inp(text), runs=runs)
            add("scale-text", "aspell list", text,
                ["aspell", "--lang=en", "list"], stdin=inp(text), runs=runs)
            add("scale-text", "wc -w", text, ["wc", "-w", inp(text)],
                runs=runs, size_path=inp(text))
            add("scale-text", "cat", text, ["cat", inp(text)], runs=runs,
                size_path=inp(text))
        # Time against dictionary size, on the prose.
        for k in ("10k", "35k", "100k"):
            for p in ("spellcheck", "spellcheck-small"):
                add("scale-dict", p, "prose-25m.txt / dict-%s" % k,
                    [prog(p), inp("prose-25m.txt")], cwd=dirs[(k, p)],
                    size_path=inp("prose-25m.txt"))

    out = {
        "label": args.label,
        "date": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
        "runs": args.runs,
        "rows": rows,
    }
    with open(args.json, "w") as f:
        json.dump(out, f, indent=1)


if __name__ == "__main__":
    main()
