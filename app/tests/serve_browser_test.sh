#!/usr/bin/env bash
# The preview as a browser sees it: headless Chromium opens a code page 932 page served by
# preview_demo; after a failed rebuild the problems show over the page (Japanese text intact), after a
# good one the page reloads (showing the problems of a good rebuild, headed as such), and a page opened
# after a failure shows the problems at once. The page reports what it sees in its title, which
# Chromium's /json/list gives back over plain HTTP.
# Usage: serve_browser_test.sh PREVIEW_DEMO
set -uo pipefail
demo=$(realpath "$1")

source "$(dirname "$(realpath "$0")")/check_lib.sh"
need chromium chromium
need iconv libc-bin
need curl curl
need python3 python3


# The page: code page 932, declared so; its own script (a fixture, not the preview's) counts the loads
# of this tab and keeps the heading, the count and any problems shown in the title.
mkdir "$work/site"
iconv -f UTF-8 -t CP932 >"$work/site/index.html" <<'PAGE'
<html><head><meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS"><title>-</title>
<script>
var loads = Number(sessionStorage.getItem('loads') || 0) + 1;
sessionStorage.setItem('loads', loads);
function mark() {
  var heading = document.querySelector('h1'), box = document.getElementById('mirelta-problems');
  var title = (heading ? heading.textContent : '') + ' | load ' + loads + (box ? ' | ' + box.textContent : '');
  if (document.title !== title) document.title = title;
}
setInterval(mark, 50);
</script></head>
<body><h1>12月の日記</h1><p>晴れ。</p></body></html>
PAGE

mkfifo "$work/commands"
"$demo" "$work/site" "$work/site" 0 <"$work/commands" >"$work/demo.out" 2>"$work/demo.err" &
pids+=($!)
exec 3>"$work/commands"
for _ in $(seq 100); do
  address=$(head -1 "$work/demo.out")
  [ -n "$address" ] && break
  sleep 0.1
done
if [ -z "${address:-}" ]; then
  echo "FAILED: preview_demo did not start"
  cat "$work/demo.err"
  exit 1
fi

profile="$work/profile"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --remote-debugging-port=0 "$address" >/dev/null 2>"$work/chromium.err" &
pids+=($!)
for _ in $(seq 300); do
  [ -s "$profile/DevToolsActivePort" ] && break
  sleep 0.1
done
devtools=$(head -1 "$profile/DevToolsActivePort" 2>/dev/null)
if [ -z "$devtools" ]; then
  echo "FAILED: chromium did not open its debugging port"
  tail -5 "$work/chromium.err"
  exit 1
fi

# titles: the titles of the open pages, one a line.
titles() {
  curl -s "http://127.0.0.1:$devtools/json/list" |
    python3 -c 'import json, sys; print("\n".join(p["title"] for p in json.load(sys.stdin) if p["type"] == "page"))'
}
# expect TEXT WHAT: waits (at most 60 s, a guard against a hang) until a page's title is TEXT.
failures=0
expect() {
  for _ in $(seq 600); do
    if titles | grep -xF "$1" >/dev/null; then
      echo "ok: $2"
      return 0
    fi
    sleep 0.1
  done
  echo "FAILED: $2: no page titled '$1'; the titles:"
  titles
  failures=$((failures + 1))
}

problem='mirelta.txt:3:7: 日付の形が違います'
expect '12月の日記 | load 1' "the page opens, its Japanese text intact"
echo "failed $problem\\nheader_tuki.txt:1:1: second problem" >&3
# The title folds the line break between the two problems into a space.
expect "12月の日記 | load 1 | mirelta: the last rebuild failed; this page is from the run before.$problem header_tuki.txt:1:1: second problem" \
  "a failed rebuild shows its problems over the page"
echo rebuilt >&3
expect '12月の日記 | load 2' "a good rebuild reloads the page, without the problems"
warning='mirelta.txt:9:1: 印に似ています'
echo "rebuilt $warning" >&3
expect "12月の日記 | load 3 | mirelta: the last rebuild succeeded with problems; this page is up to date.$warning" \
  "a good rebuild with problems reloads the page and shows them, headed as a good rebuild's"
echo "failed $problem" >&3
curl -s -X PUT "http://127.0.0.1:$devtools/json/new?$address" >/dev/null
expect "12月の日記 | load 1 | mirelta: the last rebuild failed; this page is from the run before.$problem" \
  "a page opened after a failure shows the problems at once"
echo quit >&3

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all preview browser checks passed"
