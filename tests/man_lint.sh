#!/bin/sh
# Formats each manual page with every groff warning enabled; any warning
# fails. Exits 77 (skipped) when groff is not installed.
set -u
command -v groff >/dev/null 2>&1 || {
  echo "groff is not installed" >&2
  exit 77
}
status=0
for page in "$@"; do
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
