#!/bin/sh
# Installs the build into a temporary staging directory (DESTDIR) under the
# prefix /usr, as a package would, and runs the installed programs there.
# Usage: install_test.sh CMAKE BUILD_DIR VERSION
set -eu
cmake=$1
build_dir=$2
version=$3

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage "$cmake" --install "$build_dir" --prefix /usr >/dev/null

fail() {
  echo "install test: $*" >&2
  exit 1
}

bin=$stage/usr/bin
for program in spellcheck spellcheck-small hyphenate dictsort; do
  [ -x "$bin/$program" ] || fail "$bin/$program is not installed"
done
man=$stage/usr/share/man
for page in spellcheck spellcheck-small hyphenate dictsort; do
  [ -f "$man/man1/$page.1" ] || fail "$man/man1/$page.1 is not installed"
done
for page in spellcheck hyphenate dictsort; do
  grep -q "^\.TH .*\"spelltools $version\"" "$man/man1/$page.1" ||
    fail "$page.1 does not name version $version"
done
# The second checker's page sources the first one, as man does.
if command -v groff >/dev/null 2>&1; then
  (cd "$man" && groff -man -Tutf8 -ww man1/spellcheck-small.1) |
    grep -q 'spellcheck-small' || fail "spellcheck-small.1 does not render"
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

[ "$(printf 'information\n' | "$bin/hyphenate")" = "in-for-ma-tion" ] ||
  fail "hyphenate printed an unexpected output"
[ "$("$bin/dictsort" --version)" = "dictsort (spelltools) $version" ] ||
  fail "dictsort --version printed an unexpected version"
echo "installed programs and manual pages work"
