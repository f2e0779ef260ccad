#!/bin/sh
# Runs the example commands of the README and compares what they print, and
# their exit status, with the README byte for byte. An example is a
# ```text block whose first line is a command that runs a built program,
# "$ COMMAND" with build/bin/ in it; the lines after it are its standard
# output, up to a line "$ echo $?" and the status shown after that, or up
# to the end of the block (then the status must be 0). The commands run
# from the top of a tree that holds a copy of examples/ (without an index a
# run may have left), the built programs as build/bin and the built
# default dictionary as build/share. The README's
# first command must end in the checker's example command.
# Usage: readme_example_test.sh SOURCE_DIR BIN_DIR
set -eu
source_dir=$1
bin_dir=$2
readme=$source_dir/README.md

fail() {
  printf 'README example: %s\n' "$*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each example block into a file of its own, without the fences.
awk -v dir="$work" '
  !inside && /^```text$/ { inside = 1; first = 1; next }
  inside && /^```$/ { inside = 0; taken = 0; next }
  inside && first {
    first = 0
    if ($0 !~ /^\$ .*build\/bin\//) { inside = 0; next }
    taken = 1
    n++
  }
  taken { print > (dir "/block" n) }
' "$readme"
ls "$work"/block* >/dev/null 2>&1 || fail "no example block in $readme"

mkdir -p "$work/tree/build"
cp -R "$source_dir/examples" "$work/tree/examples"
ln -s "$bin_dir" "$work/tree/build/bin"
# The default dictionary as the build makes it, and a home of the test's
# own (no personal list; the index cache inside the work folder).
if [ -d "$bin_dir/../share" ]; then
  ln -s "$bin_dir/../share" "$work/tree/build/share"
fi
HOME=$work/home
export HOME
unset XDG_CACHE_HOME SPELLCHECK_DICT

checked=0
spellcheck_command=
for block in "$work"/block*; do
  command=$(sed -n '1s/^\$ //p' "$block")
  status_line=$(grep -n '^\$ echo \$?$' "$block" | cut -d: -f1 || true)
  if [ -n "$status_line" ]; then
    sed -n "2,$((status_line - 1))p" "$block" >"$work/expected"
    expected_status=$(sed -n "$((status_line + 1))p" "$block")
  else
    sed -n '2,$p' "$block" >"$work/expected"
    expected_status=0
  fi
  case "$command" in
    *build/bin/spellcheck\ *) spellcheck_command=$command ;;
  esac

  rm -f "$work/tree/examples/dictdx"
  status=0
  (cd "$work/tree" && sh -c "$command") >"$work/actual" 2>"$work/errors" ||
    status=$?
  if ! cmp -s "$work/expected" "$work/actual"; then
    diff "$work/expected" "$work/actual" >&2 || true
    fail "the output of \"$command\" differs from the README"
  fi
  [ ! -s "$work/errors" ] ||
    fail "\"$command\" wrote to standard error: $(cat "$work/errors")"
  [ "$status" = "$expected_status" ] ||
    fail "\"$command\" exited with $status, the README shows $expected_status"
  checked=$((checked + 1))
done

# The first shell command of the README builds and runs the same example.
[ -n "$spellcheck_command" ] || fail "no example runs build/bin/spellcheck"
first=$(awk '/^```sh$/ { getline; print; exit }' "$readme")
case "$first" in
  *"&& $spellcheck_command") ;;
  *) fail "the first command does not end in the example command: $first" ;;
esac
echo "the README's $checked examples print what the README shows"
