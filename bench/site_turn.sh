#!/usr/bin/env bash
# The month turn of a site of many years, against its floor. bench/make_site makes a folder with
# YEARS * 12 kept months whose month pages all carry the month list (LIST=every), and
# `mirelta --rebuild-all` publishes it. Each round then takes a fresh copy of that folder, writes
# the 1st of the next month into the diary and times the save that follows (`mirelta --batch`):
# the run adds the new month's page and so makes every month page again from its kept diary,
# the index and the feed. Its floor is bench/site_floor over the same pages (read every kept
# diary, write and fsync a file of each page's size, read them back). `--rebuild-all` and an
# ordinary save (the next day, no new month) are timed against the same floor and the save of the
# month alone.
#   bench/site_turn.sh [YEARS=20] [ROUNDS=7] [KILOBYTES_A_MONTH=14]
#   OLD=path/to/other/mirelta bench/site_turn.sh ...   # also times another build, alternating
#   ENCODINGS="utf-8" bench/site_turn.sh ...           # one encoding only (cp932 by default)
#   CALLGRIND=1 bench/site_turn.sh ...                 # instruction counts of one turn (and OLD's)
# With OLD, both builds must write the same pages for the turn, byte for byte (sitemap.xml aside:
# it shows file times), or it stops. Every line gives the load average when it was printed: the
# times are only as good as the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
years=${1:-20}
rounds=${2:-7}
kilobytes=${3:-14}
build=${BUILD:-build}
for program in app/mirelta bench/make_site bench/site_floor; do
  [ -x "$build/$program" ] || cmake --build "$build" --target "$(basename "$program")" >/dev/null
done
mirelta=$(realpath "$build/app/mirelta")
floor=$(realpath "$build/bench/site_floor")
old=${OLD:+$(realpath "$OLD")}
work=$(mktemp -d "${TMPDIR:-/tmp}/mirelta-turn.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {  # "wall processor" seconds of the command's whole process, its output dropped
  local TIMEFORMAT='%3R %3U %3S' times
  times=$( { time "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; } 2>&1) || exit 1
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}
column() { awk -v c="$1" '{ print $c }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
load() { cut -d' ' -f1 /proc/loadavg; }
# The 1st of January 2027, written into December's diary (ASCII: the same bytes in either encoding).
turn() { printf '<date>\r\n20270101\xe9\x87\x91\r\n<par>\r\nThe first of the month.\r\n' | to_folder >>"$1/mirelta.txt"; }
next_day() { printf '<date>\r\n20270102\xe5\x9c\x9f\r\n<par>\r\nThe second.\r\n' | to_folder >>"$1/mirelta.txt"; }
to_folder() { if [ "$encoding" = cp932 ]; then iconv -f UTF-8 -t CP932; else cat; fi; }
# A fresh copy of the published site, the turn not yet made.
fresh() { rm -rf "$1" && cp -a "$site" "$1"; }

# report WHAT NAME-OF-BASE FILE-OF-TIMES FILE-OF-BASE-TIMES [FILE-OF-OLD-TIMES]
report() {
  local new base
  new=$(column 1 <"$3" | median)
  base=$(column 1 <"$4" | median)
  printf '%-6s %-12s %d rounds, load %s: %s %.3f s, mirelta %.3f s = %sx (processor %.3f s against %.3f s)' \
    "$encoding" "$1" "$rounds" "$(load)" "$2" "$base" "$new" "$(ratio "$new" "$base")" \
    "$(column 2 <"$3" | median)" "$(column 2 <"$4" | median)"
  if [ -n "${5:-}" ]; then
    local before
    before=$(column 1 <"$5" | median)
    printf ', OLD %.3f s = %sx (mirelta/OLD %s, processor time %s)' "$before" "$(ratio "$before" "$base")" \
      "$(ratio "$new" "$before")" "$(ratio "$(column 2 <"$3" | median)" "$(column 2 <"$5" | median)")"
  fi
  echo
}

for encoding in ${ENCODINGS:-cp932}; do
  site=$work/site-$encoding
  month=$work/month-$encoding
  scratch=$work/scratch
  copy=$work/copy
  "$build/bench/make_site" "$site" "$years" "$kilobytes" 1 "$encoding" every
  mkdir -p "$month" "$scratch"
  (cd "$site" && cp mirelta.toml mirelta.txt ./*_*.txt tuki.txt "$month/")
  (cd "$site" && SOURCE_DATE_EPOCH=1796000000 "$mirelta" --rebuild-all >/dev/null 2>&1)
  (cd "$month" && "$mirelta" --batch >/dev/null 2>&1)
  fresh "$copy" && turn "$copy"
  touch "$work/before"
  (cd "$copy" && SOURCE_DATE_EPOCH=1796000000 "$mirelta" --batch >/dev/null 2>&1)
  written=$(find "$copy/public" -maxdepth 1 -type f -newer "$work/before" | wc -l)
  if [ -n "$old" ]; then
    rm -rf "$work/mine" && cp -a "$copy/public" "$work/mine"
    fresh "$copy" && turn "$copy"
    (cd "$copy" && SOURCE_DATE_EPOCH=1796000000 "$old" --batch >/dev/null 2>&1)
    # sitemap.xml dates each page by its file time, which differs between the copies.
    if ! diff -rq -x sitemap.xml "$work/mine" "$copy/public" >&2; then
      echo "$encoding: the pages of the month turn differ from OLD's" >&2
      exit 1
    fi
  fi
  fresh "$copy" && turn "$copy"
  if [ -n "${CALLGRIND:-}" ]; then
    for program in "$mirelta" ${old:+"$old"}; do
      fresh "$copy" && turn "$copy"
      instructions=$(cd "$copy" && valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
        "$program" --batch 2>&1 >/dev/null | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')
      echo "$encoding month turn under callgrind, $program: $instructions instructions"
    done
  fi
  t=$work/times-$encoding
  mkdir -p "$t"
  for round in $(seq "$rounds"); do
    rm -f "$scratch"/*
    fresh "$copy" && turn "$copy"
    seconds "$floor" "$copy" "$copy/public" "$scratch" >>"$t/floor"
    if [ -n "$old" ]; then
      fresh "$copy" && turn "$copy"
      (cd "$copy" && seconds "$old" --batch) >>"$t/old-turn"
    fi
    fresh "$copy" && turn "$copy"
    (cd "$copy" && seconds "$mirelta" --batch) >>"$t/turn"
    next_day "$copy"
    (cd "$copy" && seconds "$mirelta" --batch) >>"$t/save"
    [ -z "$old" ] || (cd "$copy" && seconds "$old" --batch) >>"$t/old-save"
    (cd "$month" && seconds "$mirelta" --batch) >>"$t/month"
    (cd "$site" && seconds "$mirelta" --rebuild-all) >>"$t/rebuild"
    [ -z "$old" ] || (cd "$site" && seconds "$old" --rebuild-all) >>"$t/old-rebuild"
  done
  pages=$(find "$copy/public" -maxdepth 1 -type f | wc -l)
  bytes=$(du -cb "$copy"/public/* | tail -1 | cut -f1)
  echo "$encoding: $((years * 12)) kept months; the turn writes $written files; $pages pages, $((bytes / 1000)) kB"
  report "month turn" "floor" "$t/turn" "$t/floor" "${old:+$t/old-turn}"
  report "rebuild-all" "floor" "$t/rebuild" "$t/floor" "${old:+$t/old-rebuild}"
  report "save" "month alone" "$t/save" "$t/month" "${old:+$t/old-save}"
done
