#!/usr/bin/env bash
# The search's answer time in a browser: a generated site of YEARS years (bench/make_site, UTF-8,
# the html5 page form, search on; a few months carry 初雪, 𠮷野家 and full-width ＡＢＣ, as in
# bench/search_compare.sh) is served from 127.0.0.1 (search_answer_server.py, no caching) and its
# index.html loaded in Debian's headless Chromium at 390 px; search_answer.html types each query
# into the search box and times the answer. Prints, per query, the count shown and the medians of
# ROUNDS rounds: from the input event to the answer written in the page and to the next frame
# painted, in a freshly loaded page (meta, shards and months fetched) and again in the same page;
# with the load average before and after. Only prints: the figures are the machine's of the day.
#   bench/search_answer.sh [YEARS=20] [ROUNDS=7]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
years=${1:-20}
rounds=${2:-7}
build=${BUILD:-build}
command -v chromium >/dev/null || { echo "no chromium (apt-get install chromium)" >&2; exit 1; }
for program in app/mirelta bench/make_site; do
  [ -x "$build/$program" ] || cmake --build "$build" --target "$(basename "$program")" >/dev/null
done
mirelta=$(realpath "$build/app/mirelta")
work=$(mktemp -d "${TMPDIR:-/tmp}/mirelta-answer.XXXXXX")
server=
browser=
cleanup() {
  [ -n "$browser" ] && kill -- "-$browser" 2>/dev/null  # the browser and its helpers (its own group)
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  # The browser's helpers may still be writing to its profile for a moment.
  for _ in 1 2 3 4 5; do rm -rf "$work" 2>/dev/null && break; sleep 0.5; done
}
trap cleanup EXIT
site=$work/site

"$build/bench/make_site" "$site" "$years" 14 1 utf-8 >/dev/null
printf '[pages]\nform = "html5"\n[search]\non = true\n' >>"$site/mirelta.toml"
printf '<!-- mirelta:search -->\r\n' >>"$site/header_index.txt"
for diary in "$site"/archive/20[01]0*.txt "$site"/archive/20[01]8*.txt; do
  [ -e "$diary" ] || continue
  sed -i 's/散歩をした。/初雪の朝、𠮷野家まで散歩をした。/; s/It rained\./ＡＢＣ rained./' "$diary"
done
"$mirelta" --rebuild-all -q "$site" >/dev/null
cp "$repo/bench/search_answer.html" "$site/public/"

python3 "$repo/bench/search_answer_server.py" "$site/public" "$work/port" "$work/figures" &
server=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
queries=(雪 初雪 𠮷野家 図書館へ行った ABC ＡＢＣ)
url="http://127.0.0.1:$(cat "$work/port")/search_answer.html?$(python3 -c '
import sys, urllib.parse
print(urllib.parse.urlencode([("rounds", sys.argv[1])] + [("q", q) for q in sys.argv[2:]]))' "$rounds" "${queries[@]}")"
before=$(cut -d' ' -f1-3 /proc/loadavg)
setsid chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile" \
  --window-size=800,900 "$url" >/dev/null 2>&1 &
browser=$!
for _ in $(seq 1200); do [ -s "$work/figures" ] && break; sleep 0.5; done
[ -s "$work/figures" ] || { echo "no figures from the browser" >&2; exit 1; }
echo "site: $years years, $(ls "$site/archive" | wc -l) kept months, index $(ls "$site"/public/search-*.js | wc -l) files;" \
  "chromium $(chromium --version 2>/dev/null | awk '{ print $2 }'), $rounds rounds; load before $before, after $(cut -d' ' -f1-3 /proc/loadavg)"
awk -F'\t' 'BEGIN { printf "%-16s %-8s | %9s %9s %9s | %9s %9s\n", "query", "shown", "fresh ms", "painted", "worst",
                    "again ms", "painted" }
            $1 == "error" { print "error: " $2; next }
            { printf "%-16s %-8s | %9s %9s %9s | %9s %9s\n", $1, $2, $3, $4, $5, $6, $7 }' "$work/figures"
