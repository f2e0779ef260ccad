#!/usr/bin/env python3
"""The suggestion benchmark: top-1, top-5 and words per second of the
suggester alone (bench/suggest_driver), of `spellcheck-list -a` and of
`aspell -a` in its modes normal and slow, on the same dictionary, over lists
of real misspellings, all in one run; then the time of one typo through the
pipe, start-up included (hyperfine), and the peak memory of spellcheck-list
on a text with and without --suggest (and of another build's, BASE, for
comparison). Prints markdown tables.

A pair of a list is kept when its correction is one word of the dictionary
and its misspelling is not (both compared with ASCII case folded), both are
ASCII letters only, and the list gives that one correction; each misspelling
is kept once. A suggestion counts when it equals the correction with case
folded. Each speller reads the whole list through one pipe; its time is the
wall time of the process (start-up and loading included), the median of
RUNS runs.

Usage: suggest_quality.py --dict DICT [--levels LEVELS] --driver BIN
                          --runstat BIN --list BIN --list-dict DICT
                          [--base-list BIN --base-name NAME]
                          --work DIR [--runs N]
"""

import argparse
import json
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


def run(runstat, stdin_path, work, command, out_path, runs,
        statuses=("0",)):
    """Runs `command` `runs` times with standard output to out_path; returns
    the median seconds and the largest peak RSS in KiB. An exit status not
    in `statuses` ends the benchmark."""
    seconds = []
    rss = 0
    shell = 'exec "$@" >"%s" 2>"%s.err"' % (out_path, out_path)
    for _ in range(runs):
        result = subprocess.run(
            [runstat, stdin_path, work, "sh", "-c", shell, "sh"] + command,
            check=True, capture_output=True, text=True)
        fields = result.stdout.split()
        if fields[3] not in statuses:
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
    parser.add_argument("--list", required=True)
    parser.add_argument("--list-dict", required=True)
    parser.add_argument("--base-list")
    parser.add_argument("--base-name")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    work = args.work
    # An empty home: no personal list of either speller has a say.
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    os.environ["HOME"] = home
    os.environ.pop("SPELLCHECK_DICT", None)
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
        results["suggester alone"] = score(
            pairs, parse_driver(stem + ".ours")) + (len(pairs) / seconds, rss)
        out = stem + ".list-a"
        seconds, rss = run(args.runstat, stem + ".aspell-in", work,
                           [args.list, "-a", "-d", args.list_dict], out,
                           args.runs)
        results["spellcheck-list -a"] = score(pairs, parse_aspell(out)) + (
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
        ours = results["spellcheck-list -a"]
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
    print()
    one_typo(args, rws, verdicts)
    memory(args, verdicts)


def one_typo(args, rws, verdicts):
    """The wall time of one typo through the pipe, start-up included."""
    work = args.work
    typo = "^recieve\\n"
    commands = [
        ("spellcheck-list -a", "%s -a -d %s" % (args.list, args.list_dict)),
        # The same start without a word to suggest for: what the load of the
        # words to suggest from costs is the difference.
        ("spellcheck-list -a, a known word",
         "%s -a -d %s" % (args.list, args.list_dict), "^receive\\n"),
        ("aspell -a normal",
         "aspell -a --master=%s --sug-mode=normal" % rws),
        ("aspell -a slow", "aspell -a --master=%s --sug-mode=slow" % rws),
    ]
    out = os.path.join(work, "one-typo.json")
    subprocess.run(
        ["hyperfine", "--warmup", "3", "--min-runs", "30", "--style", "none",
         "--export-json", out] +
        ["printf '%s' | %s >/dev/null" % (c[2] if len(c) > 2 else typo, c[1])
         for c in commands],
        check=True, capture_output=True)
    with open(out) as f:
        results = json.load(f)["results"]
    print("One typo (`recieve`) through the pipe, start-up and loading "
          "included (hyperfine, %d runs or more):" % 30)
    print()
    print("| speller | mean ms | median ms | stddev ms |")
    print("|---|---|---|---|")
    times = {}
    for (name, *_), r in zip(commands, results):
        times[name] = r["mean"]
        print("| %s | %.1f | %.1f | %.1f |" % (name, 1000 * r["mean"],
                                              1000 * r["median"],
                                              1000 * r["stddev"]))
    print()
    ours = times["spellcheck-list -a"]
    fastest = min(times["aspell -a normal"], times["aspell -a slow"])
    print("- one typo: %.1f ms against aspell's %.1f ms (target: no slower: "
          "%s)" % (1000 * ours, 1000 * fastest,
                   "met" if ours <= fastest else "NOT met"))
    print()


def memory(args, verdicts):
    """Peak RSS of spellcheck-list on a text with typos, with and without
    --suggest, and of the base build when given."""
    work = args.work
    text = os.path.join(work, "typos.txt")
    # A licence with a thousand of codespell's misspellings after it.
    with open("/usr/share/common-licenses/GPL-3", encoding="utf-8") as f:
        body = f.read()
    with open(os.path.join(work, "codespell.words")) as f:
        typos = f.read().split()[:1000]
    with open(text, "w") as f:
        f.write(body + " ".join(typos) + "\n")
    rows = []
    if args.base_list:
        rows.append(("%s, `spellcheck-list`" % args.base_name,
                     [args.base_list, "--dict=" + args.list_dict, text]))
    rows += [
        ("`spellcheck-list`", [args.list, "--dict=" + args.list_dict, text]),
        ("`spellcheck-list --suggest`",
         [args.list, "--suggest", "--dict=" + args.list_dict, text]),
        ("`spellcheck-list --suggest=20 -u`",
         [args.list, "--suggest=20", "-u", "--dict=" + args.list_dict, text]),
    ]
    print("Peak memory on the GPL-3 with 1,000 of codespell's misspellings "
          "after it (%d KB):" % (os.path.getsize(text) // 1000))
    print()
    print("| run | seconds | peak RSS MiB |")
    print("|---|---|---|")
    rss = {}
    for name, command in rows:
        seconds, kib = run(args.runstat, "/dev/null", work, command,
                           os.path.join(work, "memory.out"), args.runs,
                           statuses=("0", "1"))
        rss[name] = kib / 1024
        print("| %s | %.3f | %.1f |" % (name, seconds, kib / 1024))
    print()
    plain = rss["`spellcheck-list`"]
    most = max(v for k, v in rss.items() if "suggest" in k)
    if args.base_list:
        before = rss["%s, `spellcheck-list`" % args.base_name]
        print("- without --suggest: %.1f MiB against %.1f MiB before "
              "(target: unchanged: %s)" % (plain, before,
                                           "met" if plain <= before + 0.5
                                           else "NOT met"))
    print("- with --suggest: %.1f MiB more than without (target: at most "
          "32: %s)" % (most - plain, "met" if most - plain <= 32 else
                       "NOT met"))


if __name__ == "__main__":
    main()
