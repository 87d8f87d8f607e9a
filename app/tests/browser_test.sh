#!/usr/bin/env bash
# The sample's pages as a browser shows them: headless Chromium renders each page of the code page
# 932 sample, of its UTF-8 twin (templates declaring UTF-8) and of the UTF-8 sample; the Japanese
# text, the weekdays and the day headings must read correctly and every permalink must lead to an
# anchor of its page. Without Chromium the test fails, naming the package to install.
# Usage: browser_test.sh MIRELTA REPOSITORY
set -uo pipefail
mirelta=$(realpath "$1")
repo=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"
need chromium chromium
need python3 python3

export SOURCE_DATE_EPOCH=1796000000 TZ=UTC

# dump PAGE OUT: the document Chromium builds from PAGE, as UTF-8.
dump() {
  local profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --dump-dom "file://$1" >"$2" 2>"$work/chromium.err"
  local status=$?
  rm -rf "$profile"
  if [ $status -ne 0 ] || [ ! -s "$2" ]; then
    echo "FAILED: chromium could not show $1 (status $status)"
    tail -5 "$work/chromium.err"
    return 1
  fi
}

# Three folders: the sample, its UTF-8 twin and the UTF-8 sample.
mkdir "$work/cp932" "$work/twin" "$work/utf8"
cp "$repo"/examples/* "$work/cp932/"
for file in "$repo"/examples/*; do
  iconv -f CP932 -t UTF-8 "$file" |
    sed 's|<meta http-equiv="Content-Type" content="text/html; charset=Shift_JIS">|<meta charset="UTF-8">|' \
      >"$work/twin/$(basename "$file")"
done
cp "$repo"/examples-utf8/* "$work/utf8/"

failures=0
for folder in cp932 twin utf8; do
  if ! "$mirelta" --batch -C "$work/$folder" >/dev/null 2>"$work/$folder.err"; then
    echo "FAILED: the run in $folder"
    cat "$work/$folder.err"
    failures=$((failures + 1))
    continue
  fi
  mkdir "$work/$folder.dom"
  for page in "$work/$folder"/*.html; do
    dump "$page" "$work/$folder.dom/$(basename "$page")" || failures=$((failures + 1))
  done
done

python3 - "$work" <<'PYTHON' || failures=$((failures + 1))
import datetime, html.parser, os, re, sys

work = sys.argv[1]
WEEKDAYS = "月火水木金土日"
problems = []

class Page(html.parser.HTMLParser):
    def __init__(self, text):
        super().__init__()
        self.anchors, self.links, self.headings, self._heading = set(), [], [], None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for key in ("name", "id"):
            if attrs.get(key):
                self.anchors.add(attrs[key])
        if tag == "a" and attrs.get("href"):
            self.links.append(attrs["href"])
        if tag == "h4":
            self._heading = ""

    def handle_endtag(self, tag):
        if tag == "h4" and self._heading is not None:
            self.headings.append(self._heading)
            self._heading = None

    def handle_data(self, data):
        if self._heading is not None:
            self._heading += data

def load(folder):
    pages = {}
    for name in sorted(os.listdir(os.path.join(work, folder + ".dom"))):
        with open(os.path.join(work, folder + ".dom", name), encoding="utf-8") as f:
            pages[name] = f.read()
    return pages

def check(folder, must_read):
    pages = load(folder)
    parsed = {name: Page(text) for name, text in pages.items()}
    for name, page in parsed.items():
        where = f"{folder}/{name}"
        if not page.headings:
            problems.append(f"{where}: no day headings")
        for heading in page.headings:
            m = re.fullmatch(r"(\d{4})年(\d{2})月(\d{2})日（(.)）", heading)
            if not m:
                problems.append(f"{where}: day heading reads {heading!r}")
                continue
            day = datetime.date(int(m[1]), int(m[2]), int(m[3]))
            if WEEKDAYS[day.weekday()] != m[4]:
                problems.append(f"{where}: {heading} is a {WEEKDAYS[day.weekday()]}曜日")
        permalinks = 0
        for link in page.links:
            m = re.fullmatch(r"([^#]*)#(\d{4}-\d{2}-\d{2}|\d{2}-\d+)", link)
            if not m:
                continue
            permalinks += 1
            target = m[1] or name
            if target not in parsed:
                problems.append(f"{where}: {link} leads to a page that is not there")
            elif m[2] not in parsed[target].anchors:
                problems.append(f"{where}: {link} leads to no anchor")
        if permalinks == 0:
            problems.append(f"{where}: no permalinks")
    for name, words in must_read.items():
        for word in words:
            if word not in pages.get(name, ""):
                problems.append(f"{folder}/{name}: does not read {word!r}")
    return pages

common = {
    "index.html": ["最新５日分の日記", "朝から雨。傘を持って図書館へ行った。", "2026年11月30日",
                   "十一月も終わり。"],
    "202612_1.html": ["12月の日記", "2026年12月01日", "（火）", "（水）", "（木）"],
}
sample = dict(common)
sample["202612_1.html"] = common["202612_1.html"] + ["晴れ。半角カナも書ける：ｶﾀｶﾅ", "友だちのページ"]
cp932 = check("cp932", sample)
twin = check("twin", sample)
utf8 = dict(common)
utf8["202612_1.html"] = common["202612_1.html"] + ["本は1,980円だった。", '"Hello" she said.',
                                                    "ll=35.68,139.76", "<pre>    字下げもそのまま", "😀"]
check("utf8", utf8)

# The twin reads exactly like the sample, apart from the declaration of its encoding.
def without_meta(text):
    return re.sub(r"<meta [^>]*>", "", text)
for name in cp932:
    if without_meta(cp932[name]) != without_meta(twin.get(name, "")):
        problems.append(f"twin/{name}: reads differently from the code page 932 sample")

for problem in problems:
    print("FAILED:", problem)
sys.exit(1 if problems else 0)
PYTHON

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all browser checks passed"
