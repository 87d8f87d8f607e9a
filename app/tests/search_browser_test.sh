#!/bin/bash
# search_browser_test.sh MIRELTA: a fresh --init folder, searched in headless Chromium from
# file:// at 390 px: full-width ＡＢＣ and half-width ABC found alike, newest first, with the
# count, the match marked and the link to the day's paragraph.
set -u
mirelta=$1
command -v chromium >/dev/null || { echo "SKIPPED: no chromium"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$mirelta" --init "$work/d" >/dev/null || { echo "FAILED: --init"; exit 1; }
printf '<date>\n20261213日\n<par>\n初雪でＡＢＣを見た&#x20BB7;\n<date>\n20261214月\n<par>\n朝\n<par>\nｶﾀｶﾅ ABC\n' >"$work/d/mirelta.txt"
"$mirelta" --batch -q "$work/d" || { echo "FAILED: --batch"; exit 1; }
dom=$(timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile" \
  --window-size=390,800 --virtual-time-budget=5000 --dump-dom "file://$work/d/index.html?q=ABC" 2>/dev/null)
want='<p class="mirelta-search-count" aria-live="polite">2日</p><ol class="mirelta-search-results"><li><a href="202612_1.html#14-2">2026年12月14日（月）</a><p>ｶﾀｶﾅ <mark>ABC</mark></p></li><li><a href="202612_1.html#13-1">2026年12月13日（日）</a><p>初雪で<mark>ＡＢＣ</mark>を見た𠮷</p></li></ol>'
if [[ $dom != *"$want"* ]]; then
  echo "FAILED: the search answer; the page shows:"
  grep -o '<div class="mirelta-search">.*</ol>' <<<"$dom"
  exit 1
fi
echo "search_browser: ok"
