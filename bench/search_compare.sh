#!/usr/bin/env bash
# Search side by side: mirelta's index against pagefind's (npm pagefind 1.6, installed into the
# build folder for this benchmark only) on one generated site of YEARS years (bench/make_site,
# UTF-8, the html5 page form, search on; a few months carry 初雪, 𠮷野家 and full-width ＡＢＣ).
#   bench/search_compare.sh [YEARS=20] [ROUNDS=5]
#   CALLGRIND=0 bench/search_compare.sh ...   # leave out the instruction counts (slow)
#   TAGS=1 bench/search_compare.sh ...        # tags too: off against on is then search and tags
#                                             # together (a tagged paragraph in every other day)
# Prints: the cost of the index in --rebuild-all and in a save (search off against on, medians of
# alternating rounds, wall and processor time, instructions by callgrind, peak memory), and in a
# --rebuild-all with nothing changed, with the cache of the kept diaries and without it; the
# index's size; pagefind's indexing time, memory and size;
# and for each query the bytes each loads for a page of results and the days (pages for pagefind)
# each finds against a plain scan.
# Every time is printed with the load average when it was taken.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
years=${1:-20}
rounds=${2:-5}
build=${BUILD:-build}
for program in app/mirelta bench/make_site; do
  [ -x "$build/$program" ] || cmake --build "$build" --target "$(basename "$program")" >/dev/null
done
mirelta=$(realpath "$build/app/mirelta")
peer=$(realpath -m "$build/bench/pagefind")
if [ ! -x "$peer/node_modules/.bin/pagefind" ]; then
  mkdir -p "$peer"
  (cd "$peer" && npm install --no-audit --no-fund --silent pagefind@1.6 >/dev/null)
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/mirelta-search.XXXXXX")
trap 'rm -rf "$work"' EXIT
site=$work/site

"$build/bench/make_site" "$site" "$years" 14 1 utf-8
printf '[pages]\nform = "html5"\n[search]\non = true\n' >>"$site/mirelta.toml"
for diary in "$site"/archive/20[01]0*.txt "$site"/archive/20[01]8*.txt; do
  [ -e "$diary" ] || continue
  sed -i 's/散歩をした。/初雪の朝、𠮷野家まで散歩をした。/; s/It rained\./ＡＢＣ rained./' "$diary"
done
if [ "${TAGS:-0}" != 0 ]; then
  printf '[tags]\non = true\n' >>"$site/mirelta.toml"
  printf '<!-- mirelta:tags -->\r\n' >>"$site/tuki.txt"
  printf '<h1><!-- mirelta:tag --></h1>\r\n' >"$site/header_tag.txt"
  printf '\r\n' >"$site/footer_tag.txt"
  sed -i 's/^It rained\./[天気][雨]It rained./; s/^夜は早く寝た。Meeting/[仕事]夜は早く寝た。Meeting/' "$site"/archive/*.txt
fi
search() { sed -i "s/^on = .*/on = $1/" "$site/mirelta.toml"; }  # [search] and [tags] alike
load() { cut -d' ' -f1 /proc/loadavg; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {  # "wall processor" seconds of the command, its output dropped
  local TIMEFORMAT='%3R %3U %3S' times
  times=$( { time "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }; } 2>&1) || exit 1
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
column() { awk -v c="$1" '{ print $c }' "$2" | median; }
touchDiary() { printf '%s\r\n' "round $1" >>"$site/mirelta.txt"; }  # a line more in the newest day

cd "$site"
search false && "$mirelta" --rebuild-all -q . >/dev/null 2>&1
search true && "$mirelta" --rebuild-all -q . >/dev/null 2>&1
t=$work/times
mkdir -p "$t"
for round in $(seq "$rounds"); do
  for on in false true; do
    search $on
    seconds "$mirelta" --rebuild-all -q . >>"$t/rebuild-$on"
    touchDiary "$round-$on"
    seconds "$mirelta" --batch -q . >>"$t/save-$on"
  done
done
echo "site: $years years, $(ls archive/*.txt | wc -l) kept months, tags ${TAGS:-0}, $(du -cb archive/*.txt mirelta.txt | tail -1 | cut -f1) bytes of diary; $rounds rounds"
for what in rebuild save; do
  off=$(column 1 "$t/$what-false")
  on=$(column 1 "$t/$what-true")
  printf '%-8s search off %.3f s, on %.3f s (+%.0f%%); processor %.3f s -> %.3f s; load %s\n' "$what" "$off" "$on" \
    "$(awk -v a="$on" -v b="$off" 'BEGIN { print (a / b - 1) * 100 }')" "$(column 2 "$t/$what-false")" \
    "$(column 2 "$t/$what-true")" "$(load)"
done
# The same site rebuilt with nothing changed (no page written again): a copy with search off and
# one with it on, each rebuilt once first, then alternating rounds; and the copy with search on
# once more without its cache of the kept diaries (archive/.cache removed before each round: the
# first rebuild with search on, or the first after a new release, which reads every kept diary).
for on in false true; do
  cp -a "$site" "$work/unchanged-$on"
  sed -i "s/^on = .*/on = $on/" "$work/unchanged-$on/mirelta.toml"
  (cd "$work/unchanged-$on" && "$mirelta" --rebuild-all -q . >/dev/null 2>&1)
done
for round in $(seq "$rounds"); do
  for on in false true; do
    (cd "$work/unchanged-$on" && seconds "$mirelta" --rebuild-all -q .) >>"$t/unchanged-$on"
  done
  rm -rf "$work/unchanged-true/archive/.cache"
  (cd "$work/unchanged-true" && seconds "$mirelta" --rebuild-all -q .) >>"$t/unchanged-uncached"
done
off=$(column 1 "$t/unchanged-false")
for what in true uncached; do
  on=$(column 1 "$t/unchanged-$what")
  printf 'unchanged --rebuild-all, nothing to write%s: search off %.3f s, on %.3f s (+%.0f%%); processor %.3f s -> %.3f s; load %s\n' \
    "$([ $what = uncached ] && echo ', no cache' || true)" "$off" "$on" \
    "$(awk -v a="$on" -v b="$off" 'BEGIN { print (a / b - 1) * 100 }')" "$(column 2 "$t/unchanged-false")" \
    "$(column 2 "$t/unchanged-$what")" "$(load)"
done
rm -rf "$work"/unchanged-*
for on in false true; do
  search $on
  printf 'search %-5s peak memory: rebuild-all %.1f MiB, save %.1f MiB' "$on" \
    "$(awk -v kb="$(peak "$mirelta" --rebuild-all -q .)" 'BEGIN { print kb / 1024 }')" \
    "$(awk -v kb="$(peak "$mirelta" --batch -q .)" 'BEGIN { print kb / 1024 }')"
  if [ "${CALLGRIND:-1}" != 0 ]; then
    printf '; instructions: rebuild-all %s, save %s' "$(instructions "$mirelta" --rebuild-all -q .)" \
      "$(instructions "$mirelta" --batch -q .)"
  fi
  echo
done
search true
"$mirelta" --rebuild-all -q . >/dev/null 2>&1
index=$(du -cb public/search*.js | tail -1 | cut -f1)
echo "mirelta index: $(ls public/search*.js | wc -l) files, $index bytes"

# The peer indexes the same pages (the index, the month pages, the feed's page of the site).
rm -rf public/pagefind
before=$(load)
/usr/bin/time -o "$work/pagefind-time" -f '%e %M' "$peer/node_modules/.bin/pagefind" --site public >/dev/null 2>&1
pf=$(tail -1 "$work/pagefind-time")
echo "pagefind $("$peer/node_modules/.bin/pagefind" --version | cut -d' ' -f2): $(cut -d' ' -f1 <<<"$pf") s," \
  "peak $(awk -v kb="$(cut -d' ' -f2 <<<"$pf")" 'BEGIN { printf "%.1f", kb / 1024 }') MiB, load $before;" \
  "index $(find public/pagefind -type f | wc -l) files, $(du -cb public/pagefind | tail -1 | cut -f1) bytes"

queries=(図書館 雨 コーヒー 雪 初雪 𠮷 ABC 図書館へ行った Meeting ない)
paste <(python3 "$repo/bench/search_scan.py" . "${queries[@]}") \
  <(node "$repo/bench/search_mirelta.js" public "${queries[@]}" | cut -f2-) \
  <(node "$repo/bench/search_pagefind.mjs" public "${queries[@]}" | cut -f2-) |
  awk -F'\t' 'BEGIN { printf "%-14s %10s %10s | %12s %10s | %12s %9s %9s\n", "query", "scan days", "pages",
                      "mirelta B", "days", "pagefind B", "pages", "days" }
              { printf "%-14s %10s %10s | %12s %10s | %12s %9s %9s\n", $1, $2, $3, $4, $5, $7, $8, $9 }'
