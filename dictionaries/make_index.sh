#!/bin/sh
# Writes the index of a dictionary of one word a line, as the checker would
# write it with the sample interval given: one line for word 1 and every
# INTERVAL-th word after it, the word, a blank and its byte offset in the
# dictionary in lower-case hexadecimal. The offset of a word is the position
# right after the previous word (before its line feed), 0 for the first.
#
# Usage: dictionaries/make_index.sh DICT INTERVAL MAX_LINES OUT
# Stops with a message and status 1, writing nothing, when a line of DICT is
# not one word, or the index would reach MAX_LINES lines (the checker's table
# must keep slots free for the unknown words of a run). OUT is written under
# a temporary name and renamed into place.
set -eu
LC_ALL=C
export LC_ALL
[ $# -eq 4 ] || {
  echo "usage: $0 DICT INTERVAL MAX_LINES OUT" >&2
  exit 2
}
dict=$1
interval=$2
max_lines=$3
out=$4
new=$out.new.$$
trap 'rm -f "$new"' EXIT
trap 'exit 1' HUP INT TERM

awk -v interval="$interval" -v max_lines="$max_lines" -v name="$dict" '
  BEGIN { offset = 0; lines = 0 }
  $0 !~ /^[^ \t\r\v\f]+$/ {
    printf "make_index.sh: %s:%d: not one word on the line\n", name, NR >"/dev/stderr"
    failed = 1
    exit 1
  }
  (NR - 1) % interval == 0 {
    printf "%s %x\n", $0, NR == 1 ? 0 : offset - 1
    lines++
  }
  { offset += length($0) + 1 }
  END {
    if (failed) exit 1
    if (lines >= max_lines) {
      printf "make_index.sh: %s: %d index lines, not fewer than %d\n", name, lines, max_lines >"/dev/stderr"
      exit 1
    }
  }' "$dict" >"$new"
mv "$new" "$out"
