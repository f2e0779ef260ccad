#!/usr/bin/env python3
"""Learns the edit costs of the suggestion engine from misspelling lists.

Reads pairs of a misspelling and its correction from lists that installed
Debian packages ship, aligns each pair by the fewest edits (insertion,
deletion, substitution, swap of two adjacent letters), counts the edits by
kind and context, and writes the costs as C++ tables:

    python3 suggest/learn_suggest_costs.py > suggest/suggest_costs.inc

A cost is -ln of the edit's estimated probability, in hundredths, so that
the costs of a word's edits add up to the -ln of the chance that the word
was typed that way. Sparse counts are smoothed towards the rate of the
edit's class (keyboard neighbour, vowel for vowel, doubled letter, ...),
which is learned from the same pairs.

The pairs learned from are never those the engine is measured on: a pair
whose misspelling also stands in a measured list is dropped.

Learned from (Debian package: list, licence), only lists whose licence
lets tables derived from them ship in this MIT repository:
  misspell-fixer: its sed rules (BSD-3-clause)
  libreoffice-common: the English autocorrect lists acor_en-*.dat (MPL-2.0)
Never learned from: codespell's lists (GPL-2.0), whose terms would reach
the tables. Measured on, never learned from (bench/suggest_quality.sh):
  codespell: dictionary.txt; lintian: data/spelling/corrections
Their misspellings are read only to drop the learned pairs that share one.
"""

import glob
import html
import math
import os
import re
import sys
import zipfile

CODESPELL = "/usr/lib/python3/dist-packages/codespell_lib/data"
MISSPELL_FIXER = "/usr/share/misspell-fixer/rules"
LINTIAN = "/usr/share/lintian/data/spelling/corrections"
LIBREOFFICE = "/usr/lib/libreoffice/share/autocorr"

# Lists learned from.
LEARN_MISSPELL_FIXER = ["safe.0.sed", "safe.1.sed", "safe.2.sed",
                        "safe.3.sed", "not-so-safe.sed"]
# Lists measured on: their misspellings are never learned from.
MEASURED_CODESPELL = "dictionary.txt"

LETTERS = "abcdefghijklmnopqrstuvwxyz"
OTHER = 26  # any byte that is not a letter; also "no letter before"
VOWELS = set("aeiouy")
KEYBOARD = ["qwertyuiop", "asdfghjkl", "zxcvbnm"]

# Each letter's neighbours on a QWERTY keyboard (same row and the rows above
# and below, shifted as the keys are).
def keyboard_neighbours():
    pos = {}
    for row, keys in enumerate(KEYBOARD):
        for col, key in enumerate(keys):
            pos[key] = (row, col + 0.5 * row)
    near = {c: set() for c in LETTERS}
    for a in LETTERS:
        for b in LETTERS:
            if a == b:
                continue
            (ra, ca), (rb, cb) = pos[a], pos[b]
            if abs(ra - rb) <= 1 and abs(ca - cb) <= 1.0:
                near[a].add(b)
    return near


NEAR = keyboard_neighbours()
# Letters that often stand for the same sound.
SOUND_GROUPS = ["ckqs", "sz", "fv", "gj", "mn", "dt", "bp", "iy", "lr"]
SAME_SOUND = {(a, b) for g in SOUND_GROUPS for a in g for b in g if a != b}


def read_codespell(path):
    pairs = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if "->" not in line:
                continue
            wrong, fixes = line.split("->", 1)
            fixes = [x.strip() for x in fixes.split(",") if x.strip()]
            if len(fixes) == 1:
                pairs.append((wrong.strip(), fixes[0]))
    return pairs


def read_sed(path):
    pairs = []
    pattern = re.compile(r"^s/\\b([a-z]+)\\b/([a-z]+)/g$")
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = pattern.match(line.strip())
            if m:
                pairs.append((m.group(1), m.group(2)))
    return pairs


def read_autocorrect(path):
    pairs = []
    with zipfile.ZipFile(path) as z:
        text = z.read("DocumentList.xml").decode("utf-8")
    for wrong, right in re.findall(
            r'block-list:abbreviated-name="([^"]*)"\s+'
            r'block-list:name="([^"]*)"', text):
        pairs.append((html.unescape(wrong), html.unescape(right)))
    return pairs


def read_lintian(path):
    wrongs = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "||" not in line:
                continue
            wrongs.add(line.split("||", 1)[0].strip().lower())
    return wrongs


def code(c):
    i = LETTERS.find(c)
    return i if i >= 0 else OTHER


def align(typed, word):
    """The edits that turn `word` into `typed`, fewest first: a list of
    ('sub', intended, typed), ('ins', before, inserted), ('del', before,
    deleted), ('swap', a, b) and ('keep', c)."""
    n, m = len(word), len(typed)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            best = min(d[i - 1][j] + 1, d[i][j - 1] + 1,
                       d[i - 1][j - 1] + (word[i - 1] != typed[j - 1]))
            if (i > 1 and j > 1 and word[i - 1] == typed[j - 2]
                    and word[i - 2] == typed[j - 1]
                    and word[i - 1] != word[i - 2]):
                best = min(best, d[i - 2][j - 2] + 1)
            d[i][j] = best
    edits = []
    i, j = n, m
    while i > 0 or j > 0:
        if (i > 0 and j > 0 and word[i - 1] == typed[j - 1]
                and d[i][j] == d[i - 1][j - 1]):
            edits.append(("keep", word[i - 1]))
            i, j = i - 1, j - 1
        elif (i > 1 and j > 1 and word[i - 1] == typed[j - 2]
              and word[i - 2] == typed[j - 1] and word[i - 1] != word[i - 2]
              and d[i][j] == d[i - 2][j - 2] + 1):
            edits.append(("swap", word[i - 2], word[i - 1]))
            i, j = i - 2, j - 2
        elif i > 0 and j > 0 and d[i][j] == d[i - 1][j - 1] + 1:
            edits.append(("sub", word[i - 1], typed[j - 1]))
            i, j = i - 1, j - 1
        elif j > 0 and d[i][j] == d[i][j - 1] + 1:
            before = word[i - 1] if i > 0 else ""
            edits.append(("ins", before, typed[j - 1]))
            j -= 1
        else:
            before = word[i - 2] if i > 1 else ""
            edits.append(("del", before, word[i - 1]))
            i -= 1
    edits.reverse()
    return d[n][m], edits


def sub_class(a, b):
    if b in NEAR.get(a, ()):
        return "near"
    if a in VOWELS and b in VOWELS:
        return "vowel"
    if (a, b) in SAME_SOUND:
        return "sound"
    return "other"


def ins_class(before, c, after=""):
    if before == c or after == c:
        return "double"
    if c in VOWELS:
        return "vowel"
    if before and c in NEAR.get(before, ()):
        return "near"
    return "other"


def del_class(before, c, after):
    if before == c or after == c:
        return "double"
    if c in VOWELS:
        return "vowel"
    return "other"


def main():
    measured = {w.lower() for w, _ in
                read_codespell(os.path.join(CODESPELL, MEASURED_CODESPELL))}
    measured |= read_lintian(LINTIAN)
    pairs = []
    sources = []
    for name in LEARN_MISSPELL_FIXER:
        pairs += read_sed(os.path.join(MISSPELL_FIXER, name))
        sources.append("misspell-fixer " + name)
    for path in sorted(glob.glob(os.path.join(LIBREOFFICE, "acor_en-*.dat"))):
        pairs += read_autocorrect(path)
        sources.append("libreoffice-common " + os.path.basename(path))
    seen = set()
    kept = []
    for wrong, right in pairs:
        if not re.fullmatch("[a-z]+", wrong):
            continue  # abbreviations and case corrections teach no typing
        right = right.lower()
        if not re.fullmatch("[a-z]+", wrong) or not re.fullmatch("[a-z]+",
                                                                 right):
            continue
        if wrong in measured or wrong == right or (wrong, right) in seen:
            continue
        seen.add((wrong, right))
        kept.append((wrong, right))

    # Counts of edits and of the contexts they could happen in.
    letter_count = [0] * 27
    pair_count = {}
    sub = {}
    ins = {}
    dele = {}
    swap = {}
    classes = {}
    class_chances = {}
    used = 0
    for wrong, right in kept:
        dist, edits = align(wrong, right)
        if dist > 3:
            continue
        used += 1
        for c in right:
            letter_count[code(c)] += 1
        padded = " " + right
        for k in range(1, len(padded)):
            key = (code(padded[k - 1].strip() or "#"), code(padded[k]))
            pair_count[key] = pair_count.get(key, 0) + 1
        for k in range(len(right) + 1):
            before = right[k - 1] if k > 0 else ""
            for c in LETTERS:
                cls = "ins_" + ins_class(before, c)
                class_chances[cls] = class_chances.get(cls, 0) + 1
        for k, c in enumerate(right):
            before = right[k - 1] if k > 0 else ""
            after = right[k + 1] if k + 1 < len(right) else ""
            cls = "del_" + del_class(before, c, after)
            class_chances[cls] = class_chances.get(cls, 0) + 1
            for b in LETTERS:
                if b != c:
                    cls = "sub_" + sub_class(c, b)
                    class_chances[cls] = class_chances.get(cls, 0) + 1
            if k + 1 < len(right) and right[k + 1] != c:
                class_chances["swap"] = class_chances.get("swap", 0) + 1
        at = 0  # position in `right`
        for e in edits:
            if e[0] == "keep":
                at += 1
            elif e[0] == "sub":
                key = (code(e[1]), code(e[2]))
                sub[key] = sub.get(key, 0) + 1
                cls = "sub_" + sub_class(e[1], e[2])
                classes[cls] = classes.get(cls, 0) + 1
                at += 1
            elif e[0] == "ins":
                after = right[at] if at < len(right) else ""
                cls = "ins_" + ins_class(e[1], e[2], after)
                if cls == "ins_double":
                    key = (code(e[2]), code(e[2]))
                else:
                    key = (code(e[1]) if e[1] else OTHER, code(e[2]))
                ins[key] = ins.get(key, 0) + 1
                classes[cls] = classes.get(cls, 0) + 1
            elif e[0] == "del":
                after = right[at + 1] if at + 1 < len(right) else ""
                cls = "del_" + del_class(e[1], e[2], after)
                if cls == "del_double":
                    key = (code(e[2]), code(e[2]))
                else:
                    key = (code(e[1]) if e[1] else OTHER, code(e[2]))
                dele[key] = dele.get(key, 0) + 1
                classes[cls] = classes.get(cls, 0) + 1
                at += 1
            else:
                key = (code(e[1]), code(e[2]))
                swap[key] = swap.get(key, 0) + 1
                classes["swap"] = classes.get("swap", 0) + 1
                at += 2

    def rate(cls):
        # Add-half smoothing keeps a class never seen from costing infinity.
        return (classes.get(cls, 0) + 0.5) / (class_chances.get(cls, 1) + 1)

    # The class rate, moved by how many more or fewer edits were seen than
    # the rate expects; `strength` edits weigh as much as the class.
    strength = 2.0

    def cost(count, chances, prior):
        p = prior * (count + strength) / (chances * prior + strength)
        return max(1, min(2000, round(-100 * math.log(min(p, 0.9)))))

    def sub_cost(a, b):
        if a == b:
            return 0
        ca, cb = code(a), code(b)
        prior = rate("sub_" + sub_class(a, b))
        return cost(sub.get((ca, cb), 0), letter_count[ca], prior)

    def ins_cost(before, c):
        key = (code(before) if before else OTHER, code(c))
        chances = (letter_count[key[0]] if before else used) or 1
        if before == c:  # doubled: any place beside a letter c
            chances = 2 * letter_count[key[1]] or 1
        return cost(ins.get(key, 0), chances, rate("ins_" + ins_class(before,
                                                                        c)))

    def del_cost(before, c, doubled):
        key = (code(before) if before else OTHER, code(c))
        if doubled:
            chances = pair_count.get(key, 0)
            return cost(dele.get(key, 0), chances, rate("del_double"))
        chances = pair_count.get(key, 0)
        return cost(dele.get(key, 0), chances,
                    rate("del_" + del_class(before, c, "")))

    def swap_cost(a, b):
        key = (code(a), code(b))
        chances = pair_count.get(key, 0)
        return cost(swap.get(key, 0), chances, rate("swap"))

    out = sys.stdout
    header = ("generated by suggest/learn_suggest_costs.py from "
              + ", ".join(sources) + f" ({used} pairs); do not edit.")
    line = "//"
    for word in header.split():
        if len(line) + 1 + len(word) > 79:
            out.write(line + "\n")
            line = "//"
        line += " " + word
    out.write(line + "\n")
    out.write("//\n// Costs in hundredths of -ln of the edit's probability. "
              "Index 26 is a\n// byte that is not a letter, and as `before`"
              " the start of the word.\n\n")

    def table(name, comment, f):
        out.write(f"// {comment}\n")
        out.write(f"inline constexpr std::uint16_t {name}[27][27] = {{\n")
        for i in range(27):
            row = []
            for j in range(27):
                row.append(str(f(i, j)))
            out.write("    {" + ", ".join(row) + "},\n")
        out.write("};\n\n")

    def letter(i):
        return LETTERS[i] if i < 26 else ""

    other_sub = cost(0, 1000, rate("sub_other"))
    table("kSubstituteCost", "[intended][typed]: one letter typed for another.",
          lambda i, j: sub_cost(letter(i), letter(j)) if i < 26 and j < 26
          else other_sub)
    table("kInsertCost", "[before][typed]: a letter typed in excess after "
          "`before`.",
          lambda i, j: ins_cost(letter(i), letter(j)) if j < 26
          else cost(0, 1000, rate("ins_other")))
    table("kDeleteCost", "[before][intended]: a letter left out after "
          "`before`; [c][c] is one\n// of a doubled letter left out.",
          lambda i, j: del_cost(letter(i), letter(j), i == j) if j < 26
          else cost(0, 1000, rate("del_other")))
    table("kSwapCost", "[first][second]: two adjacent letters typed the "
          "other way round.",
          lambda i, j: swap_cost(letter(i), letter(j)) if i < 26 and j < 26
          else cost(0, 1000, rate("swap")))
    out.write("// The pairs seen by class of edit, for the record:\n")
    for cls in sorted(classes):
        out.write(f"//   {cls}: {classes[cls]}\n")


if __name__ == "__main__":
    main()
