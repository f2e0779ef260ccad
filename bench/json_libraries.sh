#!/bin/sh
# Compares the JSON libraries of Debian for spellcheck-lsp (see
# json_libraries.cc): start-up, parse time and peak memory on a didChange
# of 100 KB and 5 MB, the time to print 1,000 diagnostics, and what each
# does with a message cut short and with memory that runs out.
# Needs: apt-get install libcjson-dev rapidjson-dev libsimdjson-dev nlohmann-json3-dev
set -eu
cd "$(dirname "$0")"
out=${TMPDIR:-/tmp}/spelltools-json-bench
mkdir -p "$out"
g++ -std=c++20 -O2 -o "$out/json_libraries" json_libraries.cc -lcjson -lsimdjson
echo "== none (the message alone)"
echo "parse 100 KB: $("$out/json_libraries" none parse 100000)"
echo "parse 5 MB:   $("$out/json_libraries" none parse 5000000)"
for lib in cjson rapidjson simdjson nlohmann; do
  echo "== $lib"
  start=$(date +%s%N)
  i=0
  while [ $i -lt 200 ]; do "$out/json_libraries" $lib start; i=$((i + 1)); done
  end=$(date +%s%N)
  echo "start-up and one small message: $(( (end - start) / 200000 )) us a run"
  echo "parse 100 KB: $("$out/json_libraries" $lib parse 100000)"
  echo "parse 5 MB:   $("$out/json_libraries" $lib parse 5000000)"
  echo "print 1,000 diagnostics: $("$out/json_libraries" $lib print)"
  echo "a message cut short: $("$out/json_libraries" $lib cut)"
  status=0
  result=$("$out/json_libraries" $lib memory 2>&1) || status=$?
  echo "memory short: $(echo "$result" | tail -1) (exit status $status)"
done
