#!/usr/bin/env bash
# A site of many years against its floors, as ratios: `mirelta --rebuild-all` of a folder with
# YEARS * 12 kept months (bench/make_site: marks = true, the pages in public/ inside it, the feed
# on) against bench/site_floor (read every kept diary, write and fsync every page the rebuild
# wrote, read them back, one process); and a save in that folder (`mirelta --batch`: the month's
# page, the index, the feed) against the same run in a folder that holds only that month.
#   bench/site_ratio.sh [YEARS=20] [ROUNDS=15] [KILOBYTES_A_MONTH=14]
#   OLD=path/to/other/mirelta bench/site_ratio.sh ...   # also times another build, alternating
#   ENCODINGS="utf-8" bench/site_ratio.sh ...           # one encoding only (cp932 and utf-8 by default)
# With OLD, both builds must write the same pages, byte for byte (the time fixed), or it stops.
# Rounds alternate, medians are printed, each line with the load average when it was printed.
set -euo pipefail
cd "$(dirname "$0")/.."
years=${1:-20}
rounds=${2:-15}
kilobytes=${3:-14}
build=${BUILD:-build}
for program in app/mirelta bench/make_site bench/site_floor; do
  [ -x "$build/$program" ] || cmake --build "$build" --target "$(basename "$program")" >/dev/null
done
mirelta=$(realpath "$build/app/mirelta")
floor=$(realpath "$build/bench/site_floor")
old=${OLD:+$(realpath "$OLD")}
work=$(mktemp -d "${TMPDIR:-/tmp}/mirelta-site.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {  # "wall processor" seconds of the command's whole process, its output dropped
  local TIMEFORMAT='%3R %3U %3S' times
  times=$( { time "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; } 2>&1) || exit 1
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}
column() { awk -v c="$1" '{ print $c }'; }
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The pages of a run as hashes, with the time they show fixed.
pages() { (SOURCE_DATE_EPOCH=1796000000 TZ=UTC "$@" >/dev/null 2>&1 && cd public && sha256sum ./* | sha256sum); }

# report WHAT NAME-OF-BASE FILE-OF-TIMES FILE-OF-BASE-TIMES [FILE-OF-OLD-TIMES]
report() {
  local new base
  new=$(column 1 <"$3" | median)
  base=$(column 1 <"$4" | median)
  printf '%-6s %-12s %d rounds, load %s: %s %.3f s, mirelta %.3f s = %sx (processor %.3f s against %.3f s)' \
    "$encoding" "$1" "$rounds" "$(cut -d' ' -f1 /proc/loadavg)" "$2" "$base" "$new" "$(ratio "$new" "$base")" \
    "$(column 2 <"$3" | median)" "$(column 2 <"$4" | median)"
  if [ -n "${5:-}" ]; then
    local before
    before=$(column 1 <"$5" | median)
    printf ', OLD %.3f s = %sx (mirelta/OLD %s, processor time %s)' "$before" "$(ratio "$before" "$base")" \
      "$(ratio "$new" "$before")" "$(ratio "$(column 2 <"$3" | median)" "$(column 2 <"$5" | median)")"
  fi
}

for encoding in ${ENCODINGS:-cp932 utf-8}; do
  site=$work/site-$encoding
  month=$work/month-$encoding
  scratch=$work/scratch
  "$build/bench/make_site" "$site" "$years" "$kilobytes" 1 "$encoding"
  # The month alone: the same diary, templates and settings, no kept months.
  mkdir -p "$month" "$scratch"
  (cd "$site" && cp mirelta.toml mirelta.txt ./*_*.txt tuki.txt "$month/")
  (cd "$site" && "$mirelta" --rebuild-all >/dev/null 2>&1)
  (cd "$month" && "$mirelta" --batch >/dev/null 2>&1)
  if [ -n "$old" ]; then
    for run in "--rebuild-all" "--batch"; do
      if [ "$(cd "$site" && pages "$mirelta" "$run")" != "$(cd "$site" && pages "$old" "$run")" ]; then
        echo "$encoding $run: the pages differ from OLD's" >&2
        exit 1
      fi
    done
  fi
  t=$work/times-$encoding
  mkdir -p "$t"
  for round in $(seq "$rounds"); do
    rm -f "$scratch"/*
    seconds "$floor" "$site" "$site/public" "$scratch" >>"$t/floor"
    if [ -n "$old" ] && [ $((round % 2)) -eq 0 ]; then
      (cd "$site" && seconds "$old" --rebuild-all) >>"$t/old-rebuild"
      (cd "$site" && seconds "$mirelta" --rebuild-all) >>"$t/rebuild"
    else
      (cd "$site" && seconds "$mirelta" --rebuild-all) >>"$t/rebuild"
      [ -z "$old" ] || (cd "$site" && seconds "$old" --rebuild-all) >>"$t/old-rebuild"
    fi
    (cd "$month" && seconds "$mirelta" --batch) >>"$t/month"
    (cd "$site" && seconds "$mirelta" --batch) >>"$t/save"
    [ -z "$old" ] || (cd "$site" && seconds "$old" --batch) >>"$t/old-save"
  done
  pages=$(find "$site/public" -maxdepth 1 -type f | wc -l)
  kept=$(du -cb "$site"/archive/*.txt | tail -1 | cut -f1)
  written=$(du -cb "$site"/public/* | tail -1 | cut -f1)
  echo "$encoding: $((years * 12)) kept months, $((kept / 1000)) kB; $pages pages, $((written / 1000)) kB"
  report "rebuild-all" "floor" "$t/rebuild" "$t/floor" "${old:+$t/old-rebuild}"
  printf ', peak memory %.1f MiB\n' "$(awk -v kb="$(cd "$site" && peak "$mirelta" --rebuild-all)" 'BEGIN { print kb / 1024 }')"
  report "save" "month alone" "$t/save" "$t/month" "${old:+$t/old-save}"
  printf ', peak memory %.1f MiB\n' "$(awk -v kb="$(cd "$site" && peak "$mirelta" --batch)" 'BEGIN { print kb / 1024 }')"
done
