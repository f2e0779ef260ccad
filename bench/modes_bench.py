#!/usr/bin/env python3
"""spellcheck-list's modes on real files against cspell and aspell.

For each corpus (a folder of files of one kind, copied from what Debian
packages installed on this machine), counts the distinct words (case
folded) that each checker lists, the share of planted typos it lists, and
its time. The typos are codespell's misspellings, planted one a line in
place of their correct word, in the regions that a reader reads: comments,
strings and docstrings of code, the prose of Markdown, HTML and manual
pages. A typo is found when the checker lists it on the planted copy.

Usage: modes_bench.py WORK SPELLCHECK_LIST CSPELL DICT
Writes the table to standard output as Markdown.
"""
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import time

WORK, LIST, CSPELL, DICT = sys.argv[1:5]
random.seed(22)


def files_of(patterns, limit):
    import glob
    out = []
    for p in patterns:
        out += sorted(glob.glob(p, recursive=True))
    out = [f for f in out if os.path.isfile(f) and not os.path.islink(f)
           and "__pycache__" not in f]
    return out[:limit]


def copy_corpus(name, files, decompress=False):
    root = os.path.join(WORK, name, "orig")
    shutil.rmtree(os.path.join(WORK, name), ignore_errors=True)
    os.makedirs(root)
    for i, f in enumerate(files):
        base = os.path.basename(f)
        if decompress and base.endswith(".gz"):
            base = base[:-3]
        dest = os.path.join(root, "%03d-%s" % (i, base))
        if decompress and f.endswith(".gz"):
            import gzip
            with gzip.open(f, "rb") as src, open(dest, "wb") as d:
                d.write(src.read())
        else:
            shutil.copyfile(f, dest)
    # A work tree of its own, for cspell's --gitignore.
    subprocess.run(["git", "init", "-q", root], check=True)
    return root


def codespell_pairs():
    import codespell_lib
    path = os.path.join(os.path.dirname(codespell_lib.__file__), "data",
                        "dictionary.txt")
    pairs = {}
    for line in open(path, encoding="utf-8"):
        wrong, _, right = line.strip().partition("->")
        rights = [r.strip() for r in right.split(",") if r.strip()]
        if len(rights) != 1 or not wrong.isalpha() or not wrong.isascii():
            continue
        right = rights[0]
        if not right.isalpha() or len(wrong) < 4:
            continue
        pairs.setdefault(right.lower(), wrong.lower())
    return pairs


PAIRS = codespell_pairs()


def regions(kind, lines):
    """Yields (line index, start, end) of the text a reader reads in each
    line: comments, strings and docstrings, prose."""
    in_doc = False
    in_fence = False
    in_block = False
    for i, line in enumerate(lines):
        if kind == "python":
            q = line.count('"""') + line.count("'''")
            if in_doc or q:
                yield i, 0, len(line)
                if q % 2 == 1:
                    in_doc = not in_doc
                continue
            c = line.find("#")
            if c >= 0 and line[:c].count('"') % 2 == 0 and line[:c].count("'") % 2 == 0:
                yield i, c + 1, len(line)
            for m in re.finditer(r'"([^"\\]{8,})"', line[:c if c >= 0 else None]):
                yield i, m.start(1), m.end(1)
        elif kind == "c":
            s = line.strip()
            if in_block:
                yield i, 0, len(line) if "*/" not in line else line.index("*/")
                if "*/" in line:
                    in_block = False
                continue
            o = line.find("/*")
            if o >= 0:
                e = line.find("*/", o + 2)
                yield i, o + 2, e if e >= 0 else len(line)
                if e < 0:
                    in_block = True
                continue
            o = line.find("//")
            if o >= 0:
                yield i, o + 2, len(line)
            for m in re.finditer(r'"([^"\\]{8,})"', line):
                yield i, m.start(1), m.end(1)
        elif kind == "markdown":
            if line.lstrip().startswith(("```", "~~~")):
                in_fence = not in_fence
                continue
            if in_fence or line.startswith("    ") or line.startswith("\t"):
                continue
            # Leave out inline code and link destinations.
            text = re.sub(r"`[^`]*`|\]\([^)]*\)|<[^>]*>|https?://\S+", lambda m: " " * len(m.group(0)), line)
            yield i, 0, len(text)
        elif kind == "html":
            for m in re.finditer(r">([^<>&]{8,})<", line):
                yield i, m.start(1), m.end(1)
        elif kind == "tex":
            # Comments, and lines of prose with no command or math.
            c = re.search(r"(?<!\\)%", line)
            if c:
                yield i, c.end(), len(line)
            elif line.strip() and not re.search(r"[\\${}]", line):
                yield i, 0, len(line)
        elif kind == "roff":
            if line.startswith((".", "'")):
                continue
            if "\\" in line:
                continue
            yield i, 0, len(line)


def plant(kind, root, planted_root, most):
    """Copies root to planted_root with up to `most` typos planted; returns
    the misspellings planted."""
    shutil.rmtree(planted_root, ignore_errors=True)
    shutil.copytree(root, planted_root)
    # Misspellings that the corpus holds already are not planted.
    present = set()
    for dirpath, _, names in os.walk(root):
        for n in names:
            with open(os.path.join(dirpath, n), "rb") as f:
                present |= set(re.findall(rb"[a-z]+", f.read().lower()))
    present = {p.decode() for p in present}
    candidates = []
    for dirpath, _, names in os.walk(planted_root):
        if ".git" in dirpath:
            continue
        for n in sorted(names):
            path = os.path.join(dirpath, n)
            try:
                lines = open(path, encoding="utf-8").read().split("\n")
            except UnicodeDecodeError:
                continue
            for i, s, e in regions(kind, lines):
                segment = lines[i][s:e]
                if kind == "markdown":
                    segment = re.sub(r"`[^`]*`|\]\([^)]*\)|<[^>]*>|https?://\S+", lambda m: " " * len(m.group(0)), segment)
                for m in re.finditer(r"(?<![A-Za-z0-9_])[a-z]{5,}(?![A-Za-z0-9_])", segment):
                    w = m.group(0)
                    if w in PAIRS and PAIRS[w] not in present:
                        candidates.append((path, i, s + m.start(), w))
    random.shuffle(candidates)
    chosen = {}
    used = set()
    for path, i, at, w in candidates:
        if len(chosen) >= most:
            break
        wrong = PAIRS[w]
        if (path, i) in used or wrong in {c[3] for c in chosen.values()}:
            continue
        used.add((path, i))
        chosen[(path, i)] = (at, w, len(w), wrong)
    by_file = {}
    for (path, i), v in chosen.items():
        by_file.setdefault(path, []).append((i,) + v)
    for path, edits in by_file.items():
        lines = open(path, encoding="utf-8").read().split("\n")
        for i, at, w, n, wrong in edits:
            line = lines[i]
            assert line[at:at + n] == w
            lines[i] = line[:at] + wrong + line[at + n:]
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
    return sorted(v[3] for v in chosen.values())


def timed(cmd, cwd, runs=1):
    times = []
    out = ""
    for _ in range(runs):
        t = time.perf_counter()
        p = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True,
                           errors="replace")
        times.append(time.perf_counter() - t)
        out = p.stdout
    return out, statistics.median(times)


def words_of(out):
    return {w.strip().lower() for w in out.split("\n") if w.strip()}


def spellcheck_list(root, runs=1):
    out, t = timed([LIST, "-r", "-u", "-w", "--dict=" + DICT, "."], root, runs)
    return words_of(out), t


def cspell(root, runs=1):
    out, t = timed([CSPELL, "lint", "--no-progress", "--no-summary",
                    "--words-only", "--unique", "--gitignore", "**"], root, runs)
    return words_of(out), t


# aspell has no mode for Python (its comment and perl modes list nothing
# of "# comment" lines here): it reads Python files whole.
ASPELL_MODE = {"python": "none", "c": "ccpp", "markdown": "markdown",
               "html": "html", "roff": "nroff", "tex": "tex"}


def aspell(kind, root, runs=1):
    times = []
    words = set()
    for _ in range(runs):
        t = time.perf_counter()
        words = set()
        for dirpath, _, names in os.walk(root):
            if ".git" in dirpath:
                continue
            for n in sorted(names):
                with open(os.path.join(dirpath, n), "rb") as f:
                    p = subprocess.run(["aspell", "list", "--lang=en_US",
                                        "--mode=" + ASPELL_MODE[kind]],
                                       input=f.read(), capture_output=True)
                words |= words_of(p.stdout.decode("utf-8", "replace"))
        times.append(time.perf_counter() - t)
    return words, statistics.median(times)


CORPORA = [
    # (name, kind, patterns, most files, gzipped). Python packages beside
    # the standard library (whose names the words of code hold): what a
    # project of its own looks like.
    ("python", "python",
     ["/usr/lib/python3/dist-packages/" + d + "/**/*.py" for d in
      ("apt", "argcomplete", "blinker", "distro", "httplib2", "jwt",
       "lazr", "oauthlib", "yaml", "pyparsing", "toml", "wheel",
       "pyflakes")], 400, False),
    ("c", "c", ["/usr/include/*.h"], 400, False),
    ("markdown", "markdown", ["/usr/share/doc/**/*.md"], 200, False),
    ("html", "html", ["/usr/share/doc/**/*.html"], 150, False),
    ("roff", "roff", ["/usr/share/man/man1/[a-f]*.1.gz"], 200, True),
    # LaTeX's own sources and documents (texlive-latex-base).
    ("tex", "tex", ["/usr/share/texlive/texmf-dist/tex/latex/**/*.tex",
                    "/usr/share/texlive/texmf-dist/tex/latex/**/*.sty",
                    "/usr/share/texlive/texmf-dist/tex/latex/**/*.cls"],
     300, False),
    # Second sets, not looked at while the rules were made: the kernel's
    # and the C library's headers below /usr/include, the other manual
    # pages.
    ("c, second set", "c", ["/usr/include/linux/*.h",
                            "/usr/include/x86_64-linux-gnu/sys/*.h",
                            "/usr/include/x86_64-linux-gnu/bits/*.h"],
     400, False),
    ("roff, second set", "roff", ["/usr/share/man/man1/[g-z]*.1.gz"], 200,
     True),
]


def main():
    rows = []
    for name, kind, patterns, limit, gz in CORPORA:
        files = files_of(patterns, limit)
        if not files:
            continue
        work_name = name.replace(", ", "-").replace(" ", "-")
        root = copy_corpus(work_name, files, gz)
        size = sum(os.path.getsize(os.path.join(d, n))
                   for d, _, ns in os.walk(root) if ".git" not in d for n in ns)
        planted_root = os.path.join(WORK, work_name, "planted")
        typos = plant(kind, root, planted_root, 300)
        subprocess.run(["git", "init", "-q", planted_root], check=True)
        result = {"kind": name, "files": len(files), "bytes": size,
                  "typos": len(typos)}
        for name, run in (("spellcheck-list", lambda r, n=1: spellcheck_list(r, n)),
                          ("cspell", lambda r, n=1: cspell(r, n)),
                          ("aspell", lambda r, n=1: aspell(kind, r, n))):
            words, t = run(root, 3 if name == "spellcheck-list" else 1)
            found, _ = run(planted_root)
            caught = sum(1 for w in typos if w in found)
            result[name] = (len(words), caught, t)
            print(result["kind"], name, len(words), caught, len(typos),
                  "%.3f" % t, file=sys.stderr)
        rows.append(result)
    print("| corpus | files | MB | typos planted | checker | distinct words listed | typos listed | time (s) | MB/s |")
    print("|---|---:|---:|---:|---|---:|---:|---:|---:|")
    for r in rows:
        for name in ("spellcheck-list", "cspell", "aspell"):
            n, caught, t = r[name]
            print("| %s | %d | %.2f | %d | %s | %d | %d (%.1f %%) | %.3f | %.1f |" % (
                r["kind"], r["files"], r["bytes"] / 1e6, r["typos"], name, n,
                caught, 100.0 * caught / max(1, r["typos"]), t,
                r["bytes"] / 1e6 / t))
    total = {name: [sum(r[name][i] for r in rows) for i in range(3)]
             for name in ("spellcheck-list", "cspell", "aspell")}
    typos = sum(r["typos"] for r in rows)
    size = sum(r["bytes"] for r in rows)
    for name, (n, caught, t) in total.items():
        print("| all (sums) | %d | %.2f | %d | %s | %d | %d (%.1f %%) | %.3f | %.1f |" % (
            sum(r["files"] for r in rows), size / 1e6, typos, name, n, caught,
            100.0 * caught / max(1, typos), t, size / 1e6 / t))


main()
