#!/bin/sh
# Makes code.words, the words of code that spellcheck-list knows in code
# and in names (installed beside the dictionary), from installed Debian
# packages and a short list of our own:
#
#   manpages-dev       the names of its manual pages of sections 2 and 3:
#                      the functions of the C library, of POSIX and of Linux
#   libc6-dev          the names of the headers under /usr/include
#   cppreference-doc-en-html  the names of its pages of C and C++: the
#                      headers, functions, types and members of both
#                      standard libraries and the keywords
#   the packages named in $commands below: the names of the programs they
#                      install in bin/ and sbin/
#   python3            its keywords, builtins and standard modules, and the
#                      public names of the modules and of their classes
#   nodejs             JavaScript's globals, the names of the prototypes of
#                      its standard objects, and node's own modules
#   node-mdn-data      the DOM interfaces, CSS properties, at-rules,
#                      selectors, types and units
#   code_words.txt     the keywords of the languages that the code mode
#                      reads, HTML's elements and attributes, and the
#                      common abbreviations of code (beside this script)
#
# Every name is cut into the parts that spellcheck-list looks up (at "_",
# "-", "." and other punctuation, digits, a capital after a small letter,
# and before the last capital of a run of capitals followed by a small
# letter); the parts of two letters or more, folded to small letters, are
# written one a line, sorted, each once.
#
# Usage: dictionaries/make_code_words.sh [-o FILE]   (default: code.words
# beside this script). Needs Debian's /usr/bin/python3 and node; the packages are installed
# by apt-get when missing (as root). The file is written under a temporary
# name and renamed into place.
set -eu
LC_ALL=C
export LC_ALL

here=$(cd "$(dirname "$0")" && pwd)
out=$here/code.words
while getopts o: option; do
  case $option in
  o) out=$OPTARG ;;
  *) echo "usage: $0 [-o FILE]" >&2; exit 2 ;;
  esac
done

commands="coreutils util-linux findutils grep sed gawk tar gzip bzip2 xz-utils
  diffutils procps bash dash hostname iproute2 login passwd mount ncurses-bin
  debianutils bsdutils man-db less file make git binutils cpp perl-base
  openssh-client curl wget rsync"
needed="manpages-dev libc6-dev cppreference-doc-en-html python3 nodejs node-mdn-data $commands"
missing=
for p in $needed; do
  dpkg-query -W -f '${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' ||
    missing="$missing $p"
done
if [ -n "$missing" ]; then
  apt-get install -y --no-install-recommends $missing
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The names, one a line, uncut.
{
  dpkg -L manpages-dev | sed -n 's|.*/man[23]/\([^/]*\)\.[0-9][a-z]*\(\.gz\)\{0,1\}$|\1|p'
  dpkg -L libc6-dev | sed -n 's|^/usr/include/\(.*\)\.h$|\1|p'
  dpkg -L cppreference-doc-en-html |
    sed -n 's|^/usr/share/cppreference/doc/html/en/c\(pp\)\{0,1\}/\(.*\)\.html$|\2|p' |
    tr '/' '\n'
  for p in $commands; do
    dpkg -L "$p" | sed -n 's|^.*/s\{0,1\}bin/\([^/]*\)$|\1|p'
  done
  /usr/bin/python3 - <<'PY'
import builtins, keyword, sys, importlib
names = set(keyword.kwlist) | set(getattr(keyword, "softkwlist", []))
names |= set(dir(builtins)) | set(sys.stdlib_module_names)
for cls in vars(builtins).values():
    if isinstance(cls, type):
        names |= {n for n in dir(cls) if not n.startswith("_")}
# The public names of the standard modules and of their classes; the
# modules that do something when imported are left out.
import contextlib, io
quiet = {"antigravity", "this", "__hello__", "__phello__", "idlelib",
         "turtledemo", "tkinter", "turtle"}
for m in sorted(sys.stdlib_module_names):
    if m.startswith("_") or m in quiet:
        continue
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            mod = importlib.import_module(m)
    except Exception:
        continue
    for n in dir(mod):
        if n.startswith("_"):
            continue
        names.add(n)
        value = getattr(mod, n, None)
        if isinstance(value, type):
            names |= {a for a in dir(value) if not a.startswith("_")}
for n in sorted(names):
    print(n)
PY
  node -e '
const names = new Set(Object.getOwnPropertyNames(globalThis));
const objects = [Object, Array, String, Number, Boolean, Symbol, Promise, Map,
  Set, WeakMap, WeakSet, Date, RegExp, Error, Function, JSON, Math, Reflect,
  ArrayBuffer, DataView, Uint8Array, BigInt, Intl, console, process];
for (const o of objects) {
  for (const n of Object.getOwnPropertyNames(o)) names.add(n);
  if (o.prototype) for (const n of Object.getOwnPropertyNames(o.prototype)) names.add(n);
}
for (const n of require("module").builtinModules) names.add(n);
for (const n of [...names].sort()) console.log(n);
'
  node -e '
const dir = "/usr/share/nodejs/mdn-data/";
const read = (f) => JSON.parse(require("fs").readFileSync(dir + f, "utf8"));
const inheritance = read("api/inheritance.json");
for (const [k, v] of Object.entries(inheritance)) {
  console.log(k);
  if (v.inherits) console.log(v.inherits);
  for (const m of v.implements || []) console.log(m);
}
for (const f of ["css/properties.json", "css/at-rules.json", "css/selectors.json",
                 "css/types.json", "css/units.json", "css/syntaxes.json"]) {
  for (const k of Object.keys(read(f))) console.log(k);
}
'
  grep -v '^#' "$here/code_words.txt"
} > "$tmp/names"

# The parts, as spellcheck-list cuts names.
/usr/bin/python3 - "$tmp/names" > "$tmp/words" <<'PY'
import re, sys
parts = set()
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    for run in re.findall(r"[A-Za-z]+", line):
        for p in re.findall(r"[A-Z]+(?![a-z])|[A-Z]?[a-z]+|[A-Z]+", run):
            if 2 <= len(p) <= 29:
                parts.add(p.lower())
for p in sorted(parts):
    print(p)
PY
[ -s "$tmp/words" ] || { echo "make_code_words.sh: no words" >&2; exit 1; }
{
  echo "# The words of code: generated by dictionaries/make_code_words.sh; do not edit."
  cat "$tmp/words"
} > "$out.tmp"
mv "$out.tmp" "$out"
echo "make_code_words.sh: $(($(wc -l < "$out") - 1)) words in $out" >&2
