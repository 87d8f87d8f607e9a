#!/usr/bin/env bash
# mirelta --serve as a person sees it in a browser: headless Chromium opens the index of a copy of
# the sample (code page 932); each save of the diary (a new copy renamed over mirelta.txt, as editors
# do) reloads the page by itself; a diary that breaks the run shows its problems over the page, with
# their lines, until it is mended; a run that succeeds with problems shows them too. The page's text
# is read through Chromium's DevTools (serve_page_probe.py); the test never reloads the page.
# Usage: serve_page_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

source "$here/check_lib.sh"
need chromium chromium
need iconv libc-bin
need curl curl
need python3 python3

mkdir "$work/diary"
cp "$examples"/* "$work/diary/"
"$mirelta" --serve "$work/diary" >"$work/serve.out" 2>"$work/serve.err" &
pids+=($!)
served() { grep -qx 'http://127\.0\.0\.1:[0-9]*/' "$work/serve.out"; }
if ! eventually served; then
  echo "FAILED: mirelta --serve printed no address"
  cat "$work/serve.out" "$work/serve.err"
  exit 1
fi
address=$(grep -x 'http://127\.0\.0\.1:[0-9]*/' "$work/serve.out")
check "the address comes after the first run's messages" \
  test "$(tail -1 "$work/serve.out")" = "$address" -a "$(wc -l <"$work/serve.out")" -gt 1

profile="$work/profile"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --remote-debugging-port=0 "${address}index.html" >/dev/null 2>"$work/chromium.err" &
pids+=($!)
eventually test -s "$profile/DevToolsActivePort"
devtools=$(head -1 "$profile/DevToolsActivePort" 2>/dev/null)
if [ -z "$devtools" ]; then
  echo "FAILED: chromium did not open its debugging port"
  tail -5 "$work/chromium.err"
  exit 1
fi

# shows DESCRIPTION PATTERN: waits until the page's text (see serve_page_probe.py) has a line
# matching the extended regular expression PATTERN.
shows() {
  if eventually bash -c "python3 '$here/serve_page_probe.py' '$devtools' 2>/dev/null | grep -qE -- \"\$0\"" "$2"; then
    checks=$((checks + 1))
    echo "ok: $1"
  else
    check "$1" false
    echo "  the page shows:"
    python3 "$here/serve_page_probe.py" "$devtools" | cut -c1-400
    echo "  mirelta said:"
    tail -5 "$work/serve.err"
  fi
}
# save TEXT...: the sample's diary with TEXT (UTF-8, one line an argument, line breaks CR LF as in
# the sample) after it; "save --before TEXT... [-- TEXT...]" puts TEXT before it (and the text after
# "--" after it). Written whole, then renamed.
save() {
  local -a before=() after=()
  if [ "$1" = --before ]; then
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
      before+=("$1")
      shift
    done
    [ $# -gt 0 ] && shift
  fi
  after=("$@")
  : >"$work/before"
  : >"$work/after"
  [ ${#before[@]} -gt 0 ] && { printf '%s\r\n' "${before[@]}" | iconv -f UTF-8 -t CP932 >"$work/before" || exit 1; }
  [ ${#after[@]} -gt 0 ] && { printf '%s\r\n' "${after[@]}" | iconv -f UTF-8 -t CP932 >"$work/after" || exit 1; }
  cat "$work/before" "$examples/mirelta.txt" "$work/after" >"$work/diary/.next"
  mv "$work/diary/.next" "$work/diary/mirelta.txt"
}

shows "the index opens, its Japanese text intact" '^BODY: .*2026年12月03日'
shows "no problems shown after a good run" '^OVERLAY: $'

save '<date>' '20261204金' '<par>' '四日目の日記。'
shows "a save reloads the page with the new day" '^BODY: .*2026年12月04日.*四日目の日記。'

save --before '<par>' '前に置いた段落'
shows "a diary the run fails on shows its problem with its line over the page" \
  '^OVERLAY: mirelta: the last rebuild failed.*mirelta.txt:1:1: error: no paragraph number'
shows "the page under the problems is the last good one" '^BODY: .*四日目の日記。'
save --before '<par>' '前に置いた段落' -- '<date>' '20261241月' '<par>' 'ありえない日付。'
shows "and every other problem of that diary, also those after the one the run stopped at" \
  '^OVERLAY: mirelta: the last rebuild failed.*mirelta.txt:1:1: error: no paragraph number.*mirelta.txt:[0-9]+:7: error: the date "20261241月" is not right'

save '<date>' '20261204金' '<par>' '四日目の日記。' '<date>' '20261205土' '<par>' '直した日記。'
shows "the mended diary reloads the page with its new day" '^BODY: .*2026年12月05日.*直した日記。'
shows "the mended diary takes the problems away" '^OVERLAY: $'

save '<date>' '20261241月' '<par>' 'ありえない日付。'
shows "a run that succeeds with an error in the diary shows it, headed as a good run's" \
  '^OVERLAY: mirelta: the last rebuild succeeded with problems; this page is up to date\..*mirelta.txt:21:7: error: the date "20261241月" is not right'
shows "and its pages" '^BODY: .*ありえない日付。'
save '<date>' '20261206日' '<par>' '六日目。'
shows "the next clean run takes the problems away" '^OVERLAY: $'
shows "and shows its pages" '^BODY: .*六日目。'

finish
