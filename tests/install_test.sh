#!/bin/sh
# Installs the build into a temporary staging directory (DESTDIR) under the
# prefix /usr, as a package would, and runs the installed programs there.
# When the build was configured to install inside its own directory
# (PREFIX, its CMAKE_INSTALL_PREFIX, under BUILD_DIR), it is installed there
# too, and the installed spellcheck-list, given no dictionary, finds the
# installed default one: the programs look for it under the configured
# prefix, which a staging directory or --prefix does not move.
# Usage: install_test.sh CMAKE BUILD_DIR VERSION DATE PREFIX
set -eu
cmake=$1
build_dir=$2
version=$3
date=$4
prefix=$5

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# The index cache of spellcheck-list's runs, in the folder of the test.
export XDG_CACHE_HOME="$stage/cache"
DESTDIR=$stage "$cmake" --install "$build_dir" --prefix /usr >/dev/null

fail() {
  echo "install test: $*" >&2
  exit 1
}

bin=$stage/usr/bin
for program in spellcheck spellcheck-small spellcheck-list spellcheck-lsp hyphenate dictsort; do
  [ -x "$bin/$program" ] || fail "$bin/$program is not installed"
done
# The manual pages, compressed without a name or time stamp (the gzip
# header's flags and time are zero), carry the version and date; the second
# checker's page is a link to the first one's.
man=$stage/usr/share/man/man1
for page in spellcheck spellcheck-small spellcheck-list spellcheck-lsp hyphenate dictsort; do
  [ -f "$man/$page.1.gz" ] || fail "$man/$page.1.gz is not installed"
done
[ "$(readlink "$man/spellcheck-small.1.gz")" = spellcheck.1.gz ] ||
  fail "spellcheck-small.1.gz is not a link to spellcheck.1.gz"
for page in spellcheck spellcheck-list spellcheck-lsp hyphenate dictsort; do
  [ "$(od -An -tx1 -N8 "$man/$page.1.gz" | tr -d ' ')" = 1f8b080000000000 ] ||
    fail "$page.1.gz holds a file name or a time stamp"
  gzip -dc "$man/$page.1.gz" | head -n 1 |
    grep -q "^\.TH [A-Z-]* 1 $date \"spelltools $version\"" ||
    fail "$page.1.gz does not name version $version of $date"
done
if command -v groff >/dev/null 2>&1; then
  gzip -dc "$man/spellcheck-small.1.gz" | groff -man -Tutf8 -ww 2>&1 |
    grep -q 'spellcheck-small' || fail "spellcheck-small.1.gz does not render"
fi

# The package's documentation files.
doc=$stage/usr/share/doc/spelltools
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$doc/copyright" || fail "$doc/copyright is not a machine-readable copyright file"
gzip -dc "$doc/changelog.Debian.gz" | head -n 1 |
  grep -q "^spelltools ($version-[0-9]*) " ||
  fail "changelog.Debian.gz does not begin with version $version"

# The default dictionary, its commonness levels, its index, made at build
# time, and the words of code: the index loads without a message and names
# the words at their offsets, so spellcheck-list answers from it at once.
share=$stage/usr/share/spelltools
for file in en_US.dict en_US.dict.levels en_US.dictdx code.words; do
  [ -s "$share/$file" ] || fail "$share/$file is not installed"
done
[ "$(wc -l <"$share/en_US.dict")" = "$(wc -l <"$share/en_US.dict.levels")" ] ||
  fail "en_US.dict.levels has not one line for each word of en_US.dict"
printf 'The quick brown fox jumps over the lazy dog; it doesn'\''t mispel.\n' >"$stage/default.txt"
status=0
"$bin/spellcheck-list" -w --dict="$share/en_US.dict" "$stage/default.txt" \
  >"$stage/out" 2>"$stage/err" || status=$?
[ "$status" = 1 ] || fail "spellcheck-list with the default dictionary exited with $status, not 1"
[ "$(cat "$stage/out")" = mispel ] || fail "spellcheck-list with the default dictionary listed: $(cat "$stage/out")"
[ ! -s "$stage/err" ] || fail "spellcheck-list with the default dictionary said: $(cat "$stage/err")"
# The words of code beside it are known in code: printf, argv, not mispel.
printf '/* printf: the argv mispel */\n' >"$stage/code.c"
"$bin/spellcheck-list" -w --dict="$share/en_US.dict" "$stage/code.c" >"$stage/out" 2>&1 || true
[ "$(cat "$stage/out")" = mispel ] || fail "spellcheck-list in code listed: $(cat "$stage/out")"

# The checker programs, the language server and the hyphenator need no
# C++ runtime library,
# which every run would otherwise load and link (a call that may throw, such
# as string_view::substr, brings it in); the sanitizers' run-time brings it
# in, so a build with them is not checked.
if command -v readelf >/dev/null 2>&1 &&
  ! readelf -s "$bin/spellcheck" | grep -q __asan_init; then
  for program in spellcheck spellcheck-small spellcheck-list spellcheck-lsp hyphenate; do
    if readelf -d "$bin/$program" | grep NEEDED | grep -q 'libstdc++'; then
      fail "$program needs libstdc++"
    fi
  done
fi

work=$stage/work
mkdir "$work"
cd "$work"

# A dictionary made by the installed dictsort serves both checkers.
printf 'the\nZoo\ncat\napple\nThe\n' | "$bin/dictsort" -u >dict
printf 'apple\ncat\nthe\nZoo\n' >expected
cmp -s dict expected || fail "dictsort wrote an unexpected dict"
"$bin/dictsort" -c dict || fail "dictsort -c finds its own output unsorted"

printf 'The cat sat\n' >text
printf 'The cat sat\n        ***\n' >expected
for checker in spellcheck spellcheck-small; do
  rm -f dictdx
  status=0
  "$bin/$checker" text >out || status=$?
  [ "$status" = 1 ] || fail "$checker exited with $status, not 1"
  cmp -s out expected || fail "$checker printed an unexpected output"
  [ -s dictdx ] || fail "$checker wrote no dictdx"
done

# spellcheck-list uses the index the checkers wrote.
status=0
"$bin/spellcheck-list" text >out || status=$?
[ "$status" = 1 ] || fail "spellcheck-list exited with $status, not 1"
[ "$(cat out)" = "text:1:9: sat" ] || fail "spellcheck-list printed an unexpected list"

[ "$(printf 'information\n' | "$bin/hyphenate")" = "in-for-ma-tion" ] ||
  fail "hyphenate printed an unexpected output"
for program in dictsort spellcheck-list; do
  [ "$("$bin/$program" --version)" = "$program (spelltools) $version" ] ||
    fail "$program --version printed an unexpected version"
done

# Installed where it was configured to go, spellcheck-list finds the default
# dictionary with no --dict, no ./dict and no SPELLCHECK_DICT.
case $prefix in
  "$build_dir"/*)
    rm -rf "$prefix"
    "$cmake" --install "$build_dir" >/dev/null
    mkdir "$stage/no-dict"
    cd "$stage/no-dict"
    printf 'The quick brown fox jumps over the lazy dog; it doesn'\''t mispel.\n' >text
    status=0
    env -u SPELLCHECK_DICT "$prefix/bin/spellcheck-list" text >out 2>err ||
      status=$?
    [ "$status" = 1 ] ||
      fail "spellcheck-list installed in $prefix exited with $status, not 1: $(cat err)"
    [ "$(cat out)" = "text:1:57: mispel" ] ||
      fail "spellcheck-list installed in $prefix listed: $(cat out)"
    [ ! -s err ] || fail "spellcheck-list installed in $prefix said: $(cat err)"
    [ "$(ls)" = "err
out
text" ] || fail "spellcheck-list installed in $prefix left files: $(ls)"
    echo "installed in $prefix, spellcheck-list finds its default dictionary"
    ;;
esac
echo "installed programs and manual pages work"
