#!/usr/bin/env bash
# Times mirelta --batch against the floor of its file work, and reports peak memory.
#   bench/run.sh [MEGABYTES=100] [ROUNDS=5]
# The floor: read the diary once, write a page once and get it to disk, read the page back:
#   cat mirelta.txt > page && sync page && cat page > /dev/null
# Rounds alternate between the two, so both see the same machine; medians are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-100}
rounds=${2:-5}
build=${BUILD:-build}
[ -x "$build/app/mirelta" ] || scripts/build.sh "$build" >/dev/null
folder=${TMPDIR:-/tmp}/mirelta-bench-$megabytes
rm -rf "$folder"
"$build/bench/make_diary" "$folder" "$megabytes"
mirelta=$(realpath "$build/app/mirelta")
cd "$folder"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
timed() {  # prints "seconds peak-KB" of the command
  /usr/bin/time -o time.out -f '%e %M' "$@" >/dev/null 2>&1 || true
  tail -1 time.out
}

: >floor.times; : >mirelta.times; : >mirelta.rss; : >window.times; : >awk.times
for round in $(seq "$rounds"); do
  timed sh -c 'cat mirelta.txt > page && sync page && cat page > /dev/null' | cut -d' ' -f1 >>floor.times
  read -r seconds kb < <(timed "$mirelta" --batch)
  echo "$seconds" >>mirelta.times; echo "$kb" >>mirelta.rss
done
for round in 1 2 3; do
  timed sh -c "LC_ALL=C awk -f '$OLDPWD/bench/convert.awk' mirelta.txt > awk.html" | cut -d' ' -f1 >>awk.times
done

floor=$(median <floor.times)
batch=$(median <mirelta.times)
awkt=$(median <awk.times)
rss=$(sort -n mirelta.rss | tail -1)
echo "diary:          $(du -m mirelta.txt | cut -f1) MB, $rounds rounds"
echo "floor:          $floor s"
echo "mirelta batch:  $batch s   ($(awk "BEGIN { printf \"%.2f\", $batch / $floor }") x the floor)"
echo "awk conversion: $awkt s   (mirelta is $(awk "BEGIN { printf \"%.1f\", $awkt / $batch }") x faster)"
echo "peak memory:    $((rss / 1024)) MiB"
if [ -x "$OLDPWD/$build/bench/window_run" ]; then
  echo "in one process: $(QT_QPA_PLATFORM=offscreen "$OLDPWD/$build/bench/window_run" . "$rounds" 2>&1 | grep '^batch')"
fi
cd / && rm -rf "$folder"
