#!/usr/bin/env python3
"""Turns the figures of measure.py (and quality.py) into Markdown tables,
the target check and a gnuplot plot.

Usage: report.py AFTER.json [--before BEFORE.json] [--quality Q.json]
                 [--plot OUT.png]

Prints Markdown to standard output.
"""

import argparse
import json
import os
import subprocess
import sys

MB = 1e6
MIB = 1024 * 1024


def load(path):
    with open(path) as f:
        return json.load(f)


def find(rows, group, name, input_name):
    for r in rows:
        if r["group"] == group and r["name"] == name and r["input"] == input_name:
            return r
    return None


def mbs(r):
    return r["bytes"] / MB / r["seconds"]


def mwords(r):
    return r["words"] / 1e6 / r["seconds"]


def rss(r):
    return r["max_rss_kib"] / 1024.0


def table(header, lines):
    out = ["| " + " | ".join(header) + " |",
           "|" + "|".join("---" for _ in header) + "|"]
    for l in lines:
        out.append("| " + " | ".join(l) + " |")
    return "\n".join(out)


def throughput_table(rows, group, input_name, names, base_names):
    base = {b: find(rows, group, b, input_name) for b in base_names}
    header = ["program", "seconds", "MB/s", "M words/s"]
    header += ["x %s" % b for b in base_names] + ["peak RSS MiB"]
    lines = []
    for n in names:
        r = find(rows, group, n, input_name)
        if r is None:
            continue
        l = [n, "%.3f" % r["seconds"], "%.1f" % mbs(r), "%.2f" % mwords(r)]
        for b in base_names:
            l.append("%.2f" % (base[b]["seconds"] / r["seconds"])
                     if base[b] else "-")
        l.append("%.1f" % rss(r))
        lines.append(l)
    return table(header, lines)


def ratio(rows, group, a, b, input_a, input_b=None):
    ra = find(rows, group, a, input_a)
    rb = find(rows, group, b, input_b or input_a)
    if ra is None or rb is None:
        return None
    return rb["seconds"] / ra["seconds"]  # > 1: a is faster


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("after")
    ap.add_argument("--before")
    ap.add_argument("--quality")
    ap.add_argument("--plot")
    args = ap.parse_args()
    after = load(args.after)
    rows = after["rows"]
    out = []
    P = "prose-25m.txt"
    R = "random-25m.txt"
    H = "hyph-words-10m.txt"
    checkers = ["spellcheck", "spellcheck-small", "spellcheck-list",
                "aspell list", "wc -w", "cat"]

    out.append("Figures: median of %d runs (3 for the 100 MiB input, 21 for "
               "the index builds)." % after["runs"])
    out.append("")
    out.append("### Checking prose (25 MB, dictionary of 35,000 words)\n")
    out.append(throughput_table(rows, "check", P, checkers,
                                ["aspell list", "wc -w"]))
    out.append("\n### Checking random words (25 MB, almost all unknown)\n")
    out.append(throughput_table(rows, "check", R, checkers,
                                ["aspell list", "wc -w"]))
    hyph = ["hyphenate", "libhyphen driver", "wc -w", "cat"]
    out.append("\n### Hyphenating the wamerican-huge list (about 10 MB)\n")
    out.append(throughput_table(rows, "hyphenate", H, hyph,
                                ["libhyphen driver", "wc -w"]))
    out.append("\n### Hyphenating prose (25 MB)\n")
    out.append(throughput_table(rows, "hyphenate", P, hyph,
                                ["libhyphen driver"]))

    # Index builds.
    lines = []
    for k in ("dict-10k", "dict-35k", "dict-100k"):
        wc = find(rows, "build", "wc -w", k)
        if wc is None:
            continue
        for n in ("spellcheck", "spellcheck-small", "wc -w"):
            r = find(rows, "build", n, k)
            lines.append([k, n, "%.2f" % (r["seconds"] * 1000),
                          "%.2f" % (r["cpu_seconds"] * 1000),
                          "%.2f" % (r["seconds"] / wc["seconds"]),
                          "%.1f" % rss(r)])
    out.append("\n### First run: building `dictdx` (no text file)\n")
    out.append(table(["dictionary", "program", "wall ms", "CPU ms",
                      "x wc -w time", "peak RSS MiB"], lines))

    # Scale with text size.
    texts = ["prose-1mib.txt", "prose-10mib.txt", "prose-100mib.txt"]
    names = ["spellcheck", "spellcheck-small", "spellcheck-list", "hyphenate",
             "libhyphen driver", "aspell list", "wc -w", "cat"]
    lines = []
    for n in names:
        rs = [find(rows, "scale-text", n, t) for t in texts]
        if any(r is None for r in rs):
            continue
        l = [n]
        l += ["%.3f" % r["seconds"] for r in rs]
        l += ["%.1f" % mbs(r) for r in rs]
        l += ["%.1f" % rss(rs[0]), "%.1f" % rss(rs[2])]
        lines.append(l)
    if lines:
        out.append("\n### Against text size (prose; dictionary of 35,000 "
                   "words)\n")
        out.append(table(["program", "1 MiB s", "10 MiB s", "100 MiB s",
                          "MB/s 1 MiB", "MB/s 10 MiB", "MB/s 100 MiB",
                          "peak RSS MiB, 1 MiB", "peak RSS MiB, 100 MiB"],
                         lines))

    # Scale with dictionary size.
    lines = []
    for n in ("spellcheck", "spellcheck-small"):
        rs = [find(rows, "scale-dict", n, "%s / dict-%s" % (P, k))
              for k in ("10k", "35k", "100k")]
        if any(r is None for r in rs):
            continue
        lines.append([n] + ["%.3f s, %.1f MB/s" % (r["seconds"], mbs(r))
                            for r in rs])
    if lines:
        out.append("\n### Against dictionary size (prose, 25 MB)\n")
        out.append(table(["program", "10,000 words", "35,000 words",
                          "100,000 words"], lines))

    # Targets.
    t = []

    def target(text, value, goal, fmt="%.2f"):
        if value is None:
            t.append([text, "-", fmt % goal, "not measured"])
        else:
            t.append([text, fmt % value, fmt % goal,
                      "met" if value >= goal else "missed"])

    target("spellcheck prose: x aspell list",
           ratio(rows, "check", "spellcheck", "aspell list", P), 6)
    target("spellcheck prose: x wc -w",
           ratio(rows, "check", "spellcheck", "wc -w", P), 1)
    target("spellcheck random words: x aspell list",
           ratio(rows, "check", "spellcheck", "aspell list", R), 4)
    target("spellcheck-list prose: x spellcheck (at least 1)",
           ratio(rows, "check", "spellcheck-list", "spellcheck", P), 1,
           "%.3f")
    sm = ratio(rows, "check", "spellcheck-small", "spellcheck", P)
    target("spellcheck-small prose: x spellcheck (within 1.2x)", sm, 1 / 1.2)
    target("hyphenate word list: x libhyphen driver words/s",
           ratio(rows, "hyphenate", "hyphenate", "libhyphen driver", H), 10)
    target("hyphenate word list: x wc -w",
           ratio(rows, "hyphenate", "hyphenate", "wc -w", H), 1)
    hp = find(rows, "hyphenate", "hyphenate", P)
    wp = find(rows, "check", "wc -w", P)
    target("hyphenate prose: x wc -w",
           wp["seconds"] / hp["seconds"] if hp and wp else None, 1.5)
    b = find(rows, "build", "spellcheck", "dict-35k")
    w = find(rows, "build", "wc -w", "dict-35k")
    if b and w:
        t.append(["dictdx build (35k) time / wc -w time",
                  "%.2f" % (b["seconds"] / w["seconds"]), "< 5",
                  "met" if b["seconds"] < 5 * w["seconds"] else "missed"])
    for names, goal in ((("spellcheck", "spellcheck-small",
                          "spellcheck-list"), 16), (("hyphenate",), 4)):
        peak = max((r for r in rows if r["name"] in names),
                   key=lambda r: r["max_rss_kib"])
        t.append(["peak RSS of %s, any input (MiB)" % ", ".join(names),
                  "%.1f (%s, %s)" % (rss(peak), peak["name"], peak["input"]),
                  "< %d" % goal, "met" if rss(peak) < goal else "missed"])
    lin = []
    for n in ("spellcheck", "spellcheck-small", "hyphenate"):
        a = find(rows, "scale-text", n, "prose-10mib.txt")
        c = find(rows, "scale-text", n, "prose-100mib.txt")
        if a and c:
            lin.append(c["seconds"] / a["seconds"])
    if lin:
        t.append(["time 100 MiB / time 10 MiB (linear: 10)",
                  ", ".join("%.1f" % x for x in lin), "about 10",
                  "met" if all(7 <= x <= 13 for x in lin) else "missed"])
    out.append("\n### Targets\n")
    out.append(table(["target", "measured", "goal", "result"], t))

    if args.quality:
        q = load(args.quality)
        out.append("\n### Hyphenation agreement with libhyphen "
                   "(hyph_en_US), %d wamerican words of 5 or more letters\n"
                   % q["words"])
        out.append(table(["breaks (ours)", "breaks (libhyphen)", "agreeing",
                          "precision", "recall", "words identical"],
                         [[str(q["breaks_ours"]), str(q["breaks_reference"]),
                           str(q["breaks_agreeing"]),
                           "%.1f%%" % (100 * q["precision"]),
                           "%.1f%%" % (100 * q["recall"]),
                           "%.1f%%" % (100 * q["identical_share"])]]))

    if args.before:
        before = load(args.before)["rows"]
        lines = []
        for group, name, inp in (("check", "spellcheck", P),
                                 ("check", "spellcheck-small", P),
                                 ("check", "spellcheck", R),
                                 ("check", "spellcheck-small", R),
                                 ("hyphenate", "hyphenate", H),
                                 ("hyphenate", "hyphenate", P),
                                 ("build", "spellcheck", "dict-35k"),
                                 ("build", "spellcheck-small", "dict-35k")):
            b = find(before, group, name, inp)
            a = find(rows, group, name, inp)
            if a is None or b is None:
                continue
            lines.append([name, inp, "%.3f" % b["seconds"],
                          "%.3f" % a["seconds"], "%.1f" % mbs(b),
                          "%.1f" % mbs(a),
                          "%.1f" % (b["seconds"] / a["seconds"]),
                          "%.1f / %.1f" % (rss(b), rss(a))])
        out.append("\n### Before and after\n")
        out.append(table(["program", "input", "before s", "after s",
                          "before MB/s", "after MB/s", "speed-up",
                          "peak RSS MiB before / after"], lines))

    print("\n".join(out))

    if args.plot:
        plot(rows, args.plot)


def plot(rows, path):
    """Bars of MB/s on log scale: checking prose and random words, and
    hyphenating the word list and prose, each program beside its
    baselines."""
    base = os.path.splitext(path)[0]
    data = base + ".dat"
    series = [
        ("check", "prose-25m.txt", "check prose",
         ["spellcheck", "spellcheck-small", "spellcheck-list", "aspell list",
          "wc -w", "cat"]),
        ("check", "random-25m.txt", "check random",
         ["spellcheck", "spellcheck-small", "spellcheck-list", "aspell list",
          "wc -w", "cat"]),
        ("hyphenate", "hyph-words-10m.txt", "hyphenate list",
         ["hyphenate", "libhyphen driver", "wc -w", "cat"]),
        ("hyphenate", "prose-25m.txt", "hyphenate prose",
         ["hyphenate", "libhyphen driver"]),
    ]
    with open(data, "w") as f:
        i = 0
        for group, inp, label, names in series:
            for n in names:
                r = find(rows, group, n, inp)
                if r is None:
                    continue
                f.write('%d "%s\\n(%s)" %.3f\n' % (i, n, label, mbs(r)))
                i += 1
            i += 1
    script = base + ".gp"
    with open(script, "w") as f:
        f.write("""set terminal pngcairo size 1300,520 font ",10"
set output "%s"
set title "Throughput (MB/s, log scale; median of runs)"
set style fill solid 0.7
set boxwidth 0.8
set logscale y
set yrange [0.3:*]
set ylabel "MB/s"
set rmargin 10
set xtics rotate by -35 font ",8"
set grid ytics
unset key
plot "%s" using 1:3:xtic(2) with boxes lc rgb "#4878a8", \\
     "" using 1:3:(sprintf("%%.0f", $3)) with labels offset 0,0.7 font ",8"
""" % (path, data))
    subprocess.run(["gnuplot", script], check=True)


if __name__ == "__main__":
    main()
