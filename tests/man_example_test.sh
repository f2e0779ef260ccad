#!/bin/sh
# Runs the example commands of every manual page and compares what they
# print, and their exit status, with the page. An example is a line
# "$ COMMAND" of an .EX block of the configured page (a line that ends in
# a pipe or a backslash goes on on the next); the lines after it, up to
# the next "$ " line or the end of the block, are its output, and
# a following "$ echo $?" gives its status (else it must be 0); standard
# error is shown among them, as a terminal shows it. A line
# "..." of the output stands for any lines; blanks at the end of a line
# are not compared, as the page does not show them. Each page's commands
# run in order in a folder of their own that holds the page's fixtures
# (tests/fixtures/man/PAGE, spellcheck's for spellcheck-small), with the built programs first on PATH, the
# folder as HOME and the built default dictionary as SPELLCHECK_DICT.
# Usage: man_example_test.sh SOURCE_DIR MAN_DIR BIN_DIR DEFAULT_DICT
set -eu
source_dir=$1
man_dir=$2
bin_dir=$3
default_dict=$4

fail() {
  printf 'manual page example: %s\n' "$*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The text of an .EX block with the roff escapes of the pages undone.
unescape() {
  sed -e 's/\\-/-/g' -e "s/\\\\(aq/'/g" -e 's/\\(ga/`/g' -e 's/\\&//g' \
    -e 's/\\|//g' -e 's/\\e/\\/g'
}

# Lines equal, blanks at their ends aside, where "..." in the expected
# lines stands for any lines.
matches() {
  awk -v expected="$1" -v actual="$2" '
    function trim(s) { sub(/[ \t]+$/, "", s); return s }
    BEGIN {
      while ((getline line < expected) > 0) e[ne++] = trim(line)
      while ((getline line < actual) > 0) a[na++] = trim(line)
      for (i = 0; i < ne && e[i] != "..."; i++) {
        if (i >= na || e[i] != a[i]) exit 1
      }
      if (i == ne) exit(na == ne ? 0 : 1)
      tail = ne - i - 1
      if (na - i < tail) exit 1
      for (k = 0; k < tail; k++) {
        if (e[ne - 1 - k] != a[na - 1 - k]) exit 1
      }
      exit 0
    }'
}

checked=0
PATH=$bin_dir:$PATH
SPELLCHECK_DICT=$default_dict
export PATH SPELLCHECK_DICT
unset XDG_CACHE_HOME
for page in "$man_dir"/*.1; do
  name=$(basename "$page" .1)
  run=$work/run-$name
  mkdir -p "$run"
  HOME=$run
  export HOME
  # spellcheck-small's page is spellcheck's, with its own name.
  fixtures=$source_dir/tests/fixtures/man/${name%-small}
  if [ -d "$fixtures" ]; then
    cp -R "$fixtures/." "$run"
  fi
  # Each command into cmdN, its output into outN, its status into statusN.
  rm -f "$work"/cmd* "$work"/out* "$work"/status*
  unescape <"$page" | awk -v dir="$work" '
    /^\.EX$/ { inside = 1; next }
    /^\.EE$/ { inside = 0; command = 0; next }
    !inside { next }
    joining { text = text "\n" $0; if ($0 !~ /[|\\]$/) { joining = 0; emit() }; next }
    /^\$ echo \$\?$/ { status = 1; next }
    status { print > (dir "/status" n); close(dir "/status" n); status = 0; command = 0; next }
    /^\$ / {
      n++; command = 1; text = substr($0, 3)
      printf "" > (dir "/out" n); close(dir "/out" n)
      if ($0 ~ /[|\\]$/) joining = 1; else emit()
      next
    }
    command { print >> (dir "/out" n); close(dir "/out" n) }
    function emit() { print text > (dir "/cmd" n); close(dir "/cmd" n) }
  '
  i=1
  while [ -f "$work/cmd$i" ]; do
    command=$(cat "$work/cmd$i")
    expected_status=0
    [ ! -f "$work/status$i" ] || expected_status=$(cat "$work/status$i")
    status=0
    # What a terminal shows: standard output and error together.
    (cd "$run" && sh -c "$command") >"$work/actual" 2>&1 || status=$?
    if ! matches "$work/out$i" "$work/actual"; then
      diff "$work/out$i" "$work/actual" >&2 || true
      fail "$name: the output of \"$command\" differs from the page"
    fi
    [ "$status" = "$expected_status" ] ||
      fail "$name: \"$command\" exited with $status, the page shows" \
        "$expected_status"
    checked=$((checked + 1))
    i=$((i + 1))
  done
done
[ "$checked" -gt 0 ] || fail "no example in $man_dir"
echo "the manual pages' $checked examples print what the pages show"
