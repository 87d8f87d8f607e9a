#!/usr/bin/env bash
# The extraction over a day whose lines all begin with "<h4>" (each one ends a block) must stay
# linear: times a run over N and 2N such lines.   bench/h4_lines.sh [N=100000]
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-100000}
build=${BUILD:-build}
mirelta=$(realpath "$build/app/mirelta")
folder=$(mktemp -d)
cp examples/header_* examples/footer_* examples/tuki.txt "$folder/"
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for n in "$lines" $((lines * 2)); do
  { printf '<date>\r\n20261212x\r\n'; seq -f '<h4>line %g' "$n" | sed 's/$/\r/'; } >"$folder/mirelta.txt"
  for round in 1 2 3 4 5; do
    /usr/bin/time -o "$folder/time.out" -f '%e' "$mirelta" --batch -C "$folder" >/dev/null
    tail -1 "$folder/time.out"
  done | median >"$folder/t$n"
  echo "$n lines: $(cat "$folder/t$n") s"
done
echo "ratio: $(awk "BEGIN { printf \"%.2f\", $(cat "$folder/t$((lines * 2))") / $(cat "$folder/t$lines") }")"
rm -rf "$folder"
