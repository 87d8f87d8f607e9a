#!/usr/bin/env bash
# The Atom feed of folders whose mirelta.toml names a site: read by a real feed parser and checked
# against the index page's days, well-formed XML, reproducible, and kept when a run fails.
#   app/tests/feed_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
source "$(dirname "$(realpath "$0")")/check_lib.sh"
need xmllint libxml2-utils
need /usr/bin/python3 python3-feedparser feedparser

export SOURCE_DATE_EPOCH=1796000000 TZ=Asia/Tokyo
updated=$(date -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%dT%H:%M:%S%:z)

settings() {  # settings FOLDER URL TITLE AUTHOR [FEED]: writes the folder's mirelta.toml
  {
    printf '[site]\nurl = "%s"\ntitle = "%s"\nauthor = "%s"\n' "$2" "$3" "$4"
    [ -z "${5:-}" ] || printf '[feed]\nfile = "%s"\n' "$5"
  } >"$1/mirelta.toml"
}

feed_of() {  # feed_of NAME FOLDER URL TITLE AUTHOR FEED: runs mirelta there and checks its feed
  "$mirelta" --batch -C "$2" >/dev/null 2>"$work/$1.err"
  check "$1: the run succeeds" test $? -eq 0
  check "$1: the feed is well-formed" xmllint --noout "$2/$6"
  check "$1: the feed agrees with the index" /usr/bin/python3 "$here/feed_check.py" "$2" "$6" "$3" "$4" "$5" "$updated" 202612_1.html
}

# The sample: five days, two of them from the previous month's page.
mkdir "$work/sample"
cp "$examples"/* "$work/sample/"
settings "$work/sample" "https://example.org/diary" "テストの日記" "日記の人"
feed_of sample "$work/sample" "https://example.org/diary" "テストの日記" "日記の人" atom.xml
check "sample: the days of both months" test "$(grep -c '<entry>' "$work/sample/atom.xml")" -eq 5
check "sample: UTF-8 whatever the folder's encoding" grep -q '<title type="html">2026年12月03日（木） ' "$work/sample/atom.xml"
check "sample: no temporary file" test "$(ls -A "$work/sample" | grep -c '^\.')" -eq 0

# Reproducible byte for byte, in another folder too.
mkdir "$work/again"
cp "$work/sample"/{mirelta.txt,mirelta.toml,header_*,footer_*,tuki.txt,202611_1.html} "$work/again/"
"$mirelta" --batch -C "$work/again" >/dev/null
check "the same feed again" cmp -s "$work/sample/atom.xml" "$work/again/atom.xml"

# A failing run keeps the old feed along with the old pages.
cp "$work/sample/atom.xml" "$work/atom.old"
printf 'x' >>"$work/sample/mirelta.txt"
mv "$work/sample/tuki.txt" "$work/tuki.moved"
"$mirelta" --batch -C "$work/sample" >/dev/null 2>&1
check "a failing run exits 1" test $? -eq 1
check "... keeping the old feed" cmp -s "$work/atom.old" "$work/sample/atom.xml"
check "... and no temporary file" test "$(ls -A "$work/sample" | grep -c '^\.')" -eq 0

# The first month: no previous month's page; another feed name; a URL ending in '/'; no title or
# author (the feed falls back to the URL); markup characters in the settings.
mkdir "$work/first"
cp "$examples"/* "$work/first/"
rm "$work/first/202611_1.html"
settings "$work/first" "https://example.org/a&b/" "" "" "feed.xml"
feed_of first "$work/first" "https://example.org/a&b/" "https://example.org/a&b/" "https://example.org/a&b/" feed.xml
check "first: the days of this month only" test "$(grep -c '<entry>' "$work/first/feed.xml")" -eq 3
check "first: no atom.xml" test ! -e "$work/first/atom.xml"

# A diary crossing into a new month, with a relative image, a control character and markup.
mkdir "$work/crossing"
cp "$examples"/{header_*,footer_*,tuki.txt} "$work/crossing/"
{
  for day in 29水 30木 31金; do printf '<date>\r\n202612%s\r\n<par>\r\n%s日の日記 <img src="pics/%s.png"> & <b>太字</b>\r\n' "$day" "${day:0:2}" "${day:0:2}"; done
  printf '<date>\r\n20270101土\r\n<par>\r\n元日\001です。<a href="/top.html">上へ</a>\r\n'
  printf '<date>\r\n20270102日\r\n<par>\r\n二日目\r\n'
} | iconv -f UTF-8 -t CP932 >"$work/crossing/mirelta.txt"
settings "$work/crossing" "http://example.net/~me/d" "越年" "me"
feed_of crossing "$work/crossing" "http://example.net/~me/d" "越年" "me" atom.xml
check "crossing: five entries" test "$(grep -c '<entry>' "$work/crossing/atom.xml")" -eq 5
check "crossing: no control character" test "$(tr -d '\t\r\n' <"$work/crossing/atom.xml" | tr -d '\040-\377' | wc -c)" -eq 0
check "crossing: a January day on December's page" \
  grep -q 'href="http://example.net/~me/d/202612_1.html#2027-01-01"' "$work/crossing/atom.xml"
check "crossing: relative links made whole" /usr/bin/python3 -c '
import feedparser, sys
entries = {e.id.rsplit("#", 1)[1]: e.content[0].value for e in feedparser.parse(sys.argv[1]).entries}
sys.exit(not ("http://example.net/~me/d/pics/31.png" in entries["2026-12-31"] and
              "http://example.net/top.html" in entries["2027-01-01"]))' "$work/crossing/atom.xml"

# No site URL, no feed.
mkdir "$work/plain"
cp "$examples"/* "$work/plain/"
printf 'strict = false\n' >"$work/plain/mirelta.toml"
"$mirelta" --batch -C "$work/plain" >/dev/null
check "no site URL, no feed" test "$(ls "$work/plain" | grep -c xml)" -eq 0

finish
