#!/usr/bin/env python3
"""Compares the break points of two hyphenators' outputs, word by word.

Usage: quality.py OURS REFERENCE

Each file holds one word a line, with '-' at each break, as `hyphenate` and
the libhyphen driver write them for the same input. The reference's breaks
count as right: prints the precision and recall of OURS's breaks and the
share of words broken identically, as JSON.
"""

import json
import sys


def breaks(line):
    """The word without hyphens, and the set of positions of its breaks
    (a break before the letter at that position)."""
    letters = []
    points = set()
    for c in line:
        if c == "-":
            points.add(len(letters))
        else:
            letters.append(c)
    return "".join(letters), points


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="latin-1") as f:
        ours = f.read().split("\n")
    with open(sys.argv[2], encoding="latin-1") as f:
        ref = f.read().split("\n")
    ours = [l for l in ours if l]
    ref = [l for l in ref if l]
    if len(ours) != len(ref):
        sys.exit("outputs differ in length: %d and %d" % (len(ours), len(ref)))
    agree = ours_total = ref_total = identical = 0
    for a, b in zip(ours, ref):
        wa, pa = breaks(a)
        wb, pb = breaks(b)
        if wa != wb:
            sys.exit("different words: %r and %r" % (a, b))
        agree += len(pa & pb)
        ours_total += len(pa)
        ref_total += len(pb)
        identical += pa == pb
    print(json.dumps({
        "words": len(ours),
        "breaks_ours": ours_total,
        "breaks_reference": ref_total,
        "breaks_agreeing": agree,
        "precision": agree / ours_total if ours_total else 0.0,
        "recall": agree / ref_total if ref_total else 0.0,
        "identical_share": identical / len(ours) if ours else 0.0,
    }))


if __name__ == "__main__":
    main()
