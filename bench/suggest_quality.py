#!/usr/bin/env python3
"""The suggestion benchmark: top-1, top-5 and words per second of the
suggester (bench/suggest_driver) and of `aspell -a` in its modes normal and
slow, on the same dictionary, over lists of real misspellings, all in one
run. Prints markdown tables.

A pair of a list is kept when its correction is one word of the dictionary
and its misspelling is not (both compared with ASCII case folded), both are
ASCII letters only, and the list gives that one correction; each misspelling
is kept once. A suggestion counts when it equals the correction with case
folded. Each speller reads the whole list through one pipe; its time is the
wall time of the process (start-up and loading included), the median of
RUNS runs.

Usage: suggest_quality.py --dict DICT [--levels LEVELS] --driver BIN
                          --runstat BIN --work DIR [--runs N]
"""

import argparse
import os
import re
import statistics
import subprocess
import sys

CODESPELL = "/usr/lib/python3/dist-packages/codespell_lib/data/dictionary.txt"
LINTIAN = "/usr/share/lintian/data/spelling/corrections"
WORD = re.compile(r"[A-Za-z]+")


def codespell_pairs(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "->" not in line:
                continue
            wrong, fixes = line.strip().split("->", 1)
            fixes = [x.strip() for x in fixes.split(",") if x.strip()]
            if len(fixes) == 1:
                yield wrong.strip(), fixes[0]


def lintian_pairs(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "||" not in line:
                continue
            wrong, right = line.strip().split("||", 1)
            yield wrong.strip(), right.strip()


def kept_pairs(pairs, folded_words):
    seen = set()
    kept = []
    for wrong, right in pairs:
        if not WORD.fullmatch(wrong) or not WORD.fullmatch(right):
            continue
        if right.lower() not in folded_words or wrong.lower() in folded_words:
            continue
        if wrong in seen:
            continue
        seen.add(wrong)
        kept.append((wrong, right))
    return kept


def run(runstat, stdin_path, work, command, out_path, runs):
    """Runs `command` `runs` times with standard output to out_path; returns
    the median seconds and the largest peak RSS in KiB."""
    seconds = []
    rss = 0
    shell = 'exec "$@" >"%s" 2>"%s.err"' % (out_path, out_path)
    for _ in range(runs):
        result = subprocess.run(
            [runstat, stdin_path, work, "sh", "-c", shell, "sh"] + command,
            check=True, capture_output=True, text=True)
        fields = result.stdout.split()
        if fields[3] != "0":
            sys.exit("%s failed: %s" % (command[0], open(out_path + ".err").read()))
        seconds.append(float(fields[0]))
        rss = max(rss, int(fields[1]))
    return statistics.median(seconds), rss


def parse_driver(path):
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            rest = line.rstrip("\n").partition(":")[2]
            out.append([x.strip() for x in rest.split(",") if x.strip()])
    return out


def parse_aspell(path):
    out = []
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")[1:]  # the version line first
    current = None
    for line in lines:
        if line == "":
            if current is not None:
                out.append(current)
            current = None
        elif line.startswith("&"):
            current = [x.strip() for x in line.split(":", 1)[1].split(",")]
        elif line.startswith("#"):
            current = []
        elif line.startswith("*"):
            current = ["*"]
    return out


def score(pairs, suggestions):
    if len(suggestions) != len(pairs):
        sys.exit("%d answers for %d words" % (len(suggestions), len(pairs)))
    top1 = top5 = 0
    for (_, right), got in zip(pairs, suggestions):
        got = [g.lower() for g in got]
        top1 += got[:1] == [right.lower()]
        top5 += right.lower() in got[:5]
    n = len(pairs)
    return 100.0 * top1 / n, 100.0 * top5 / n


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dict", required=True)
    parser.add_argument("--levels")
    parser.add_argument("--driver", required=True)
    parser.add_argument("--runstat", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    work = args.work
    with open(args.dict, encoding="latin-1") as f:
        words = f.read().split()
    folded = {w.lower() for w in words}

    # aspell's master dictionary from the same words.
    rws = os.path.join(work, "suggest.rws")
    aspell_words = [w for w in words if WORD.fullmatch(w)]
    subprocess.run(["aspell", "--lang=en", "create", "master", rws],
                   input="\n".join(aspell_words) + "\n", text=True,
                   check=True)

    lists = [("codespell dictionary.txt", codespell_pairs(CODESPELL)),
             ("lintian corrections", lintian_pairs(LINTIAN))]
    print("Dictionary: %s (%d words)%s; aspell's master made from the same "
          "words. Times: median of %d runs, start-up and loading included."
          % (args.dict, len(words),
             ", commonness from " + args.levels if args.levels else "",
             args.runs))
    print()
    print("| list | pairs | speller | top-1 | top-5 | words/s | peak RSS MiB |")
    print("|---|---|---|---|---|---|---|")
    verdicts = []
    for name, pairs in lists:
        pairs = kept_pairs(pairs, folded)
        stem = os.path.join(work, name.split()[0])
        with open(stem + ".words", "w") as f:
            for wrong, _ in pairs:
                f.write(wrong + "\n")
        # "^" makes aspell read each line as text, never as a command.
        with open(stem + ".aspell-in", "w") as f:
            for wrong, _ in pairs:
                f.write("^" + wrong + "\n")
        results = {}
        command = [args.driver, args.dict] + (
            [args.levels] if args.levels else [])
        seconds, rss = run(args.runstat, stem + ".words", work, command,
                           stem + ".ours", args.runs)
        results["spelltools"] = score(pairs, parse_driver(stem + ".ours")) + (
            len(pairs) / seconds, rss)
        for mode in ("normal", "slow"):
            out = stem + ".aspell-" + mode
            seconds, rss = run(
                args.runstat, stem + ".aspell-in", work,
                ["aspell", "-a", "--master=" + rws, "--sug-mode=" + mode],
                out, args.runs)
            results["aspell " + mode] = score(pairs, parse_aspell(out)) + (
                len(pairs) / seconds, rss)
        for speller, (t1, t5, wps, kib) in results.items():
            print("| %s | %d | %s | %.1f %% | %.1f %% | %s | %.1f |"
                  % (name, len(pairs), speller, t1, t5, format(round(wps), ","),
                     kib / 1024))
        ours = results["spelltools"]
        best1 = max(results["aspell normal"][0], results["aspell slow"][0])
        best5 = max(results["aspell normal"][1], results["aspell slow"][1])
        speed = ours[2] / results["aspell normal"][2]
        verdicts.append(
            "%s: top-1 %+.1f points over aspell's best (target >= +2: %s); "
            "top-5 %+.1f points (target >= 0: %s); %.1f x aspell normal's "
            "words/s (target >= 10: %s)"
            % (name, ours[0] - best1, "met" if ours[0] - best1 >= 2 else
               "NOT met", ours[1] - best5, "met" if ours[1] >= best5 else
               "NOT met", speed, "met" if speed >= 10 else "NOT met"))
    print()
    for v in verdicts:
        print("- " + v)


if __name__ == "__main__":
    main()
