#!/usr/bin/env python3
"""Prepares the benchmark's inputs, deterministically, from Debian packages.

Usage: prepare_inputs.py OUT_DIR

Reads the fortunes (fortunes, fortunes-min) and the word lists of wamerican
and wamerican-huge from /usr/share, and writes into OUT_DIR:

  prose-25m.txt
      the fortune files concatenated in name order and repeated, cut at the
      last line end before 25 MB (10^6 bytes);
  prose-1mib.txt, prose-10mib.txt, prose-100mib.txt
      the same text cut before 1, 10 and 100 MiB (2^20 bytes), for the
      runs against text size and the peak memory;
  random-25m.txt
      25 MB of random lower-case words of 2 to 12 letters, ten to a line,
      from a fixed seed (almost all unknown);
  dict-10k/dict, dict-35k/dict, dict-100k/dict
      dictionaries in the checker's order (byte by byte, A-Z folded to a-z,
      a prefix first), each in a directory of its own because the checker
      reads ./dict: the 10,000 and the 35,000 shortest words of wamerican
      without an apostrophe or a byte outside ASCII (ties in the checker's
      order), and the whole wamerican list; words that differ only in case
      are kept once (the first in sorted order);
  hyph-words-10m.txt
      wamerican-huge repeated to about 10 MB, one word a line;
  hyph-quality.txt
      the words of wamerican of five or more letters, ASCII letters only,
      one a line, in list order (for the agreement with libhyphen).

Nothing here depends on the time, the locale or the machine.
"""

import os
import random
import sys

FORTUNE_DIR = "/usr/share/games/fortunes"
WAMERICAN = "/usr/share/dict/american-english"
WAMERICAN_HUGE = "/usr/share/dict/american-english-huge"
MB = 1000 * 1000
MIB = 1024 * 1024

FOLD = bytes.maketrans(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                       b"abcdefghijklmnopqrstuvwxyz")


def checker_key(word):
    # Python compares bytes as unsigned values, a prefix first; only the
    # folding of A-Z has to be added.
    return word.translate(FOLD)


def checker_sorted(words):
    """Sorted in the checker's order, one word of each folded spelling."""
    out = []
    last = None
    for w in sorted(words, key=checker_key):
        k = checker_key(w)
        if k != last:
            out.append(w)
            last = k
    return out


def fortune_text():
    names = sorted(n for n in os.listdir(FORTUNE_DIR)
                   if "." not in n
                   and os.path.isfile(os.path.join(FORTUNE_DIR, n)))
    if not names:
        sys.exit("no fortune files in " + FORTUNE_DIR)
    parts = []
    for n in names:
        with open(os.path.join(FORTUNE_DIR, n), "rb") as f:
            data = f.read()
        if not data.endswith(b"\n"):
            data += b"\n"
        parts.append(data)
    return b"".join(parts)


def repeated_to(text, size):
    """`text` repeated and cut at the last line end at or before `size`."""
    reps = size // len(text) + 1
    data = text * reps
    cut = data.rfind(b"\n", 0, size) + 1
    return data[:cut]


def random_words(size, seed):
    rng = random.Random(seed)
    letters = "abcdefghijklmnopqrstuvwxyz"
    lines = []
    total = 0
    while total < size:
        line = " ".join(
            "".join(rng.choice(letters) for _ in range(rng.randint(2, 12)))
            for _ in range(10)) + "\n"
        lines.append(line)
        total += len(line)
    data = "".join(lines).encode("ascii")
    cut = data.rfind(b"\n", 0, size) + 1
    return data[:cut]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    text = fortune_text()
    write(os.path.join(out, "prose-25m.txt"), repeated_to(text, 25 * MB))
    for mib in (1, 10, 100):
        write(os.path.join(out, "prose-%dmib.txt" % mib),
              repeated_to(text, mib * MIB))
    write(os.path.join(out, "random-25m.txt"), random_words(25 * MB, 5))

    with open(WAMERICAN, "rb") as f:
        wamerican = f.read().split()
    plain = checker_sorted(w for w in wamerican
                           if all(0x21 <= c <= 0x7E and c != 0x27 for c in w))
    by_length = sorted(plain, key=lambda w: (len(w), checker_key(w)))
    for n, name in ((10000, "dict-10k"), (35000, "dict-35k")):
        words = checker_sorted(by_length[:n])
        write(os.path.join(out, name, "dict"), b"\n".join(words) + b"\n")
    full = checker_sorted(wamerican)
    write(os.path.join(out, "dict-100k", "dict"), b"\n".join(full) + b"\n")

    with open(WAMERICAN_HUGE, "rb") as f:
        huge = f.read()
    if not huge.endswith(b"\n"):
        huge += b"\n"
    write(os.path.join(out, "hyph-words-10m.txt"), repeated_to(huge, 10 * MB))

    quality = [w for w in wamerican
               if len(w) >= 5 and all(chr(c).isascii() and chr(c).isalpha()
                                      for c in w)]
    write(os.path.join(out, "hyph-quality.txt"), b"\n".join(quality) + b"\n")


if __name__ == "__main__":
    main()
