#!/usr/bin/env bash
# Peak memory of mirelta --batch on diaries made to push it: one field of 1 GB, 1 GB of short
# lines, and 10 million <date> markers. Each must stay under 64 MiB.
#   bench/memory.sh [MEGABYTES=1024] [MARKERS=10000000]
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-1024}
markers=${2:-10000000}
build=${BUILD:-build}
[ -x "$build/app/mirelta" ] || scripts/build.sh "$build" >/dev/null
mirelta=$(realpath "$build/app/mirelta")
folder=$(mktemp -d "${TMPDIR:-/tmp}/mirelta-memory.XXXXXX")
trap 'rm -rf "$folder"' EXIT
cp examples/header_*.txt examples/footer_*.txt examples/tuki.txt "$folder/"

peak() {  # peak NAME: runs mirelta in the folder and prints its peak memory
  /usr/bin/time -o "$folder/time.out" -f '%e %M' "$mirelta" --batch -C "$folder" >/dev/null 2>"$folder/err" ||
    { echo "$1: mirelta failed: $(cat "$folder/err")"; return; }
  read -r seconds kb <"$folder/time.out"
  awk -v name="$1" -v kb="$kb" -v s="$seconds" 'BEGIN { printf "%-32s %8.1f MiB %7.2f s\n", name, kb / 1024, s }'
  rm -f "$folder"/*_1.html "$folder/index.html"
}

diary() { cat >"$folder/mirelta.txt"; }

printf '<date>\r\n20261203\x96\xd8\r\n<par>\r\n' | diary
head -c "$((megabytes * 1024 * 1024))" /dev/zero | tr '\0' 'x' >>"$folder/mirelta.txt"
peak "one field of ${megabytes} MB"

printf '<date>\r\n20261203\x96\xd8\r\n' | diary
# (yes ends on SIGPIPE, which pipefail would count as a failure)
head -c "$((megabytes * 1024 * 1024))" < <(yes "<p>a short line of the diary, with some words</p>") |
  sed 's/$/\r/' >>"$folder/mirelta.txt"
peak "${megabytes} MB of short lines"

awk -v n="$markers" 'BEGIN { for (i = 0; i < n; i++) printf "<date>\r\n20261201x\r\n" }' | diary
peak "$markers <date> markers"
