#!/usr/bin/env bash
# Month pages linked through the template marks, as a browser reads them: three months of a
# sample folder with `marks = true` are rendered in headless Chromium; every page lists the
# month pages newest first, names its month, links the feed, and its prev/next links lead to the
# neighbouring months that exist.
# Without Chromium the test fails, naming the package to install.
# Usage: months_browser_test.sh MIRELTA REPOSITORY
set -uo pipefail
mirelta=$(realpath "$1")
repo=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"
need chromium chromium
need python3 python3

export SOURCE_DATE_EPOCH=1796000000 TZ=UTC

site="$work/site"
mkdir "$site"
cp "$repo"/examples-utf8/* "$site/"
cat >"$site/mirelta.toml" <<'TOML'
marks = true
[site]
url = "https://example.org/diary/"
TOML
for file in header_tuki.txt header_index.txt; do
  printf '<nav><ul id="months">\n<!-- mirelta:months -->\n</ul><p id="month"><!-- mirelta:month --></p><p id="around"><!-- mirelta:prev --> <!-- mirelta:next --></p></nav><!-- mirelta:feed -->\n' >>"$site/$file"
done
rm -f "$site"/*.html
# Each month run twice, October to December: a page lists the month pages there are when it is
# written, so the second round gives every page all three.
for day in 20261030金 20261120金 20261202水 20261030金 20261120金 20261202水; do
  printf '<date>\n%s\n<par>\nday %s\n' "$day" "${day:0:8}" >"$site/mirelta.txt"
  check "the run for $day" "$mirelta" --batch -C "$site" >/dev/null
done

dump() {  # dump PAGE OUT: the document Chromium builds from PAGE
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --dump-dom "file://$1" >"$2" 2>"$work/chromium.err"
  local status=$?
  rm -rf "$profile"
  [ $status -eq 0 ] && [ -s "$2" ] || { tail -5 "$work/chromium.err"; return 1; }
}
for page in 202610_1 202611_1 202612_1 index; do
  check "chromium shows $page.html" dump "$site/$page.html" "$work/$page.dom"
done

# reads PAGE EXPECTED-MONTH EXPECTED-PREV EXPECTED-NEXT: the list, the month and the links as rendered.
reads() {
  python3 - "$work/$1.dom" "$2" "$3" "$4" <<'PYTHON'
import html.parser, sys
path, month, prev, nxt = sys.argv[1:]
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.items, self.links, self.where, self.texts = [], {}, None, {"month": ""}
        self.feed_link = None
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if attrs.get("id") in ("months", "month", "around"):
            self.where = attrs["id"]
        if tag == "a" and self.where == "months":
            self.items.append(attrs["href"])
        if tag == "a" and attrs.get("rel") in ("prev", "next"):
            self.links[attrs["rel"]] = attrs["href"]
        if tag == "link" and attrs.get("type") == "application/atom+xml":
            self.feed_link = attrs.get("href")
    def handle_endtag(self, tag):
        if tag in ("ul", "p"):
            self.where = None
    def handle_data(self, data):
        if self.where == "month":
            self.texts["month"] += data
page = Page()
page.feed(open(path, encoding="utf-8").read())
problems = []
want = ["202612_1.html", "202611_1.html", "202610_1.html"]
if page.items != want:
    problems.append(f"month list {page.items}, not {want}")
if page.texts["month"] != month:
    problems.append(f"month {page.texts['month']!r}, not {month!r}")
for rel, href in (("prev", prev), ("next", nxt)):
    if page.links.get(rel, "") != href:
        problems.append(f"{rel} link {page.links.get(rel)!r}, not {href!r}")
if page.feed_link != "atom.xml":
    problems.append(f"feed link {page.feed_link!r}, not 'atom.xml'")
for problem in problems:
    print(f"{path}: {problem}")
sys.exit(1 if problems else 0)
PYTHON
}
check "October: no prev" reads 202610_1 "2026年10月" "" "202611_1.html"
check "November: both" reads 202611_1 "2026年11月" "202610_1.html" "202612_1.html"
check "December: no next" reads 202612_1 "2026年12月" "202611_1.html" ""
check "the index: the newest day's month" reads index "2026年12月" "202611_1.html" ""
check "no mark is left as written" bash -c "! grep -l 'mirelta:' '$site'/*.html"
finish
