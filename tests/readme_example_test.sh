#!/bin/sh
# Runs the example command of the README on a copy of examples/ and
# compares what it prints, and its exit status, with the README's example
# block byte for byte. The block is the first ```text block whose first
# line is a command that runs spellcheck: "$ COMMAND", then the output,
# then "$ echo $?" and the status. The README's first command must end in
# the same example command.
# Usage: readme_example_test.sh SOURCE_DIR SPELLCHECK
set -eu
source_dir=$1
spellcheck=$2
readme=$source_dir/README.md

fail() {
  echo "README example: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The block, without its fences.
awk '
  !inside && /^```text$/ { inside = 1; first = 1; next }
  inside && /^```$/ { if (taken) exit; inside = 0; next }
  inside && first { first = 0; if ($0 !~ /^\$ .*spellcheck /) { inside = 0; next }
                    taken = 1 }
  taken { print }
' "$readme" >"$work/block"
[ -s "$work/block" ] || fail "no example block in $readme"

command=$(sed -n '1s/^\$ //p' "$work/block")
status_line=$(grep -n '^\$ echo \$?$' "$work/block" | cut -d: -f1)
[ -n "$status_line" ] || fail "the example block shows no exit status"
sed -n "2,$((status_line - 1))p" "$work/block" >"$work/expected"
expected_status=$(sed -n "$((status_line + 1))p" "$work/block")

# The first shell command of the README builds and runs the same example.
first=$(awk '/^```sh$/ { getline; print; exit }' "$readme")
case "$first" in
  *"&& $command") ;;
  *) fail "the first command does not end in the example command: $first" ;;
esac

# The example's tree: examples/ as in the repository (without an index a
# run may have left) and the program where the build puts it.
mkdir -p "$work/tree/build/bin"
cp -R "$source_dir/examples" "$work/tree/examples"
rm -f "$work/tree/examples/dictdx"
ln -s "$spellcheck" "$work/tree/build/bin/spellcheck"

status=0
(cd "$work/tree" && sh -c "$command") >"$work/actual" 2>"$work/errors" ||
  status=$?
if ! cmp -s "$work/expected" "$work/actual"; then
  diff "$work/expected" "$work/actual" >&2 || true
  fail "the output differs from the README's example block"
fi
[ ! -s "$work/errors" ] || fail "the example wrote to standard error: $(cat "$work/errors")"
[ "$status" = "$expected_status" ] ||
  fail "the example exited with $status, the README shows $expected_status"
echo "the README's example prints what the README shows"
