#!/bin/sh
# Formats every manual page NAME.1 of the directory given (the configured
# pages of the build) with every groff warning enabled; any warning fails.
# A page that is a symbolic link must name a page of the same directory.
# Exits 77 (skipped) when groff is not installed.
# Usage: man_lint.sh MAN_DIR
set -u
command -v groff >/dev/null 2>&1 || {
  echo "groff is not installed" >&2
  exit 77
}
status=0
pages=0
for page in "$1"/*.1; do
  [ -e "$page" ] || {
    echo "$page: no such page" >&2
    status=1
    continue
  }
  if [ -L "$page" ]; then
    target=$(readlink "$page")
    case "$target" in
      */*) echo "$page: links out of its directory: $target" >&2; status=1 ;;
    esac
    continue
  fi
  pages=$((pages + 1))
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
  if grep -q '@[A-Z_]*@' "$page"; then
    echo "$page: a variable was not replaced" >&2
    status=1
  fi
done
[ "$pages" -gt 0 ] || { echo "no manual pages in $1" >&2; status=1; }
exit $status
