#!/usr/bin/env bash
# Month by month on the command line: a code page 932 folder carried across three month ends
# with --new-month (the kept diaries and each new diary byte for byte, later days moved), its
# refusals, --rebuild-all after a template change and with one month failing, a UTF-8 folder
# with a byte order mark and LF line ends, and the files the copy setting puts beside the pages.
#   app/tests/new_month_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"
need iconv libc-bin
export TZ=UTC
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"  # agreements to publish commands go here
at() { date -u -d "$1 12:00" +%s; }  # at DAY: SOURCE_DATE_EPOCH of noon that day
sjis() { printf '%b' "$1" | iconv -f UTF-8 -t CP932; }
snapshot() { (cd "$1" && find . -type f ! -name '.*' -print0 | sort -z | xargs -0 sha256sum); }

folder="$work/diary"
mkdir "$folder" && cp "$examples"/* "$folder/"
cp "$folder/mirelta.txt" "$work/december.txt"

# Not yet a new month: refused, nothing changed.
snapshot "$folder" >"$work/before"
SOURCE_DATE_EPOCH=$(at 2026-12-20) "$mirelta" --new-month "$folder" >"$work/out" 2>"$work/err"
check "not yet a new month: exit 1" test $? -eq 1
check "... says so" grep -q 'It is not a new month yet: mirelta.txt is the diary of 2026-12, and today' "$work/err"
check "... nothing changed" cmp -s "$work/before" <(snapshot "$folder")
check "... no archive folder made" test ! -e "$folder/archive"

# A day of January written before the month ended moves to the new diary.
sjis '<date>\r\n20270101金\r\n<par>\r\n元日の日記\r\n' >"$work/jan1.txt"
cat "$work/jan1.txt" >>"$folder/mirelta.txt"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$folder" >"$work/out" 2>"$work/err"
check "first month end: exit 0" test $? -eq 0
check "... the December diary kept byte for byte" cmp -s "$folder/archive/202612.txt" "$work/december.txt"
{ cat "$work/jan1.txt"; sjis '<date>\r\n20270102土\r\n<par>\r\n\r\n'; } >"$work/expected"
check "... the new diary: the moved day, then today" cmp -s "$folder/mirelta.txt" "$work/expected"
check "... the December page holds no January day" bash -c "! grep -qF '$(sjis 元日の日記)' '$folder/202612_1.html'"
check "... and was written by this run" grep -q '2027/01/02' "$folder/202612_1.html"
check "... says where the diary went" grep -q 'Moved the diary of 2026-12 to archive/202612.txt' "$work/out"
check "... and that a day moved" grep -q 'Moved 1 days of later months' "$work/out"
check "... leaves no temporary behind" test -z "$(find "$folder" -name '.*' ! -name . -print -quit)"

# January goes on; a new month on February 1st starts an empty diary.
sjis '<date>\r\n20270120水\r\n<par>\r\n一月の日記\r\n' >>"$folder/mirelta.txt"
SOURCE_DATE_EPOCH=$(at 2027-01-20) "$mirelta" --batch "$folder" >/dev/null 2>&1
check "a January run: its month page" test -f "$folder/202701_1.html"
cp "$folder/mirelta.txt" "$work/january.txt"
SOURCE_DATE_EPOCH=$(at 2027-01-25) "$mirelta" --new-month "$folder" >/dev/null 2>"$work/err"
check "January is not over on the 25th" grep -q 'It is not a new month yet' "$work/err"
SOURCE_DATE_EPOCH=$(at 2027-02-01) "$mirelta" --new-month "$folder" >/dev/null 2>"$work/err"
check "second month end: exit 0" test $? -eq 0
check "... the January diary kept byte for byte" cmp -s "$folder/archive/202701.txt" "$work/january.txt"
sjis '<date>\r\n20270201月\r\n<par>\r\n\r\n' >"$work/expected"
check "... the new diary: today only" cmp -s "$folder/mirelta.txt" "$work/expected"
sjis '二月の日記\r\n' >>"$folder/mirelta.txt"
cp "$folder/mirelta.txt" "$work/february.txt"
SOURCE_DATE_EPOCH=$(at 2027-03-01) "$mirelta" --new-month "$folder" >/dev/null 2>&1
check "third month end: the February diary kept" cmp -s "$folder/archive/202702.txt" "$work/february.txt"
sjis '<date>\r\n20270301月\r\n<par>\r\n\r\n' >"$work/expected"
check "... the March diary begins" cmp -s "$folder/mirelta.txt" "$work/expected"
check "... every month has its page" test -f "$folder/202612_1.html" -a -f "$folder/202701_1.html" -a -f "$folder/202702_1.html"

# A kept diary already there: the same bytes are fine, other bytes are refused.
other="$work/other"
mkdir "$other" && cp "$examples"/* "$other/" && mkdir "$other/archive"
cp "$work/december.txt" "$other/archive/202612.txt"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$other" >"$work/out" 2>"$work/err"
check "the same kept diary already there: exit 0" test $? -eq 0
check "... kept as it was" cmp -s "$other/archive/202612.txt" "$work/december.txt"
rm -r "$other" && mkdir "$other" && cp "$examples"/* "$other/" && mkdir "$other/archive"
echo "another diary" >"$other/archive/202612.txt"
snapshot "$other" >"$work/before"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$other" >"$work/out" 2>"$work/err"
check "another kept diary already there: exit 1" test $? -eq 1
check "... naming the file" grep -q 'archive/202612.txt is there already with other content' "$work/err"
check "... nothing changed (diary, pages, archive)" cmp -s "$work/before" <(snapshot "$other")

# Rebuild every month after a template change: every month page changes at once; the page of
# November, which has no kept diary, stays and is named.
export SOURCE_DATE_EPOCH=$(at 2027-03-02)
"$mirelta" --rebuild-all "$folder" >/dev/null 2>&1
snapshot "$folder" >"$work/before"
echo '<!-- new look -->' >>"$folder/header_tuki.txt"
"$mirelta" --rebuild-all "$folder" >"$work/out" 2>"$work/err"
check "rebuild after a template change: exit 0" test $? -eq 0
for month in 202612 202701 202702 202703; do
  check "... $month page has the new template" grep -q 'new look' "$folder/${month}_1.html"
done
check "... November's page stays" cmp -s "$folder/202611_1.html" "$examples/202611_1.html"
check "... and is named as kept" grep -q 'Left as it was: 202611_1.html' "$work/out"
check "... the kept diaries are unchanged" cmp -s "$folder/archive/202701.txt" "$work/january.txt"

# One month failing: nothing changes, and the message names its file and line.
printf '<date>\r\n' >>"$folder/archive/202701.txt"
snapshot "$folder" >"$work/before"
echo '<!-- newer look -->' >>"$folder/header_tuki.txt"
"$mirelta" --rebuild-all "$folder" >"$work/out" 2>"$work/err"
check "rebuild with a failing month: exit 1" test $? -eq 1
check "... names the kept diary and its line" grep -q 'archive/202701.txt line [0-9]*' "$work/err"
snapshot "$folder" | grep -v header_tuki >"$work/after"
check "... no page changed" cmp -s <(grep -v header_tuki "$work/before") "$work/after"

# A UTF-8 diary with a byte order mark and LF line ends keeps both in the new diary.
utf="$work/utf8"
mkdir "$utf" && cp "$examples"/../examples-utf8/* "$utf/"
{ printf '\xEF\xBB\xBF'; tr -d '\r' <"$examples/../examples-utf8/mirelta.txt"; } >"$utf/mirelta.txt"
cp "$utf/mirelta.txt" "$work/utf8-december.txt"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$utf" >/dev/null 2>"$work/err"
check "UTF-8 with a byte order mark: exit 0" test $? -eq 0
check "... the diary kept byte for byte" cmp -s "$utf/archive/202612.txt" "$work/utf8-december.txt"
printf '\xEF\xBB\xBF<date>\n20270102土\n<par>\n\n' >"$work/expected"
check "... the new diary in UTF-8 with its mark and LF" cmp -s "$utf/mirelta.txt" "$work/expected"

# Files beside the pages: copied when changed, listed for the publish command, links not followed.
site="$work/site"
mkdir "$site" && cp "$examples"/../examples-utf8/* "$site/"
mkdir -p "$site/photos/2026" "$work/outside"
echo 'body { color: black }' >"$site/style.css"
echo 'jpeg' >"$site/photos/2026/a.jpg"
echo 'private' >"$site/photos/2026/private.jpg" && chmod 600 "$site/photos/2026/private.jpg"
echo 'secret' >"$work/outside/secret.txt"
ln -s "$work/outside" "$site/photos/out"
cat >>"$site/mirelta.toml" <<'TOML'
output = "public"
copy = ["photos", "style.css"]
publish = "./publish.sh"
TOML
printf '#!/bin/sh\nprintf "%%s" "$MIRELTA_PAGES" >../published.txt\n' >"$site/publish.sh"
chmod +x "$site/publish.sh"
"$mirelta" --allow "$site" >/dev/null
export SOURCE_DATE_EPOCH=$(at 2026-12-31)
"$mirelta" --batch "$site" >"$work/out" 2>"$work/err"
check "copy: exit 0" test $? -eq 0
check "... the files and folders copied" cmp -s "$site/public/photos/2026/a.jpg" "$site/photos/2026/a.jpg"
check "... style.css copied" cmp -s "$site/public/style.css" "$site/style.css"
check "... a private file's copy as private" test "$(stat -c %a "$site/public/photos/2026/private.jpg")" = 600
check "... a public file's copy as public" test "$(stat -c %a "$site/public/style.css")" = "$(stat -c %a "$site/style.css")"
check "... a link out of the folder not followed" test ! -e "$site/public/photos/out"
check "... and said so" grep -q 'photos/out: a link; links are not followed' "$work/out"
check "... the copies listed for the publish command" grep -qx "$site/public/style.css" "$work/published.txt"
"$mirelta" --batch "$site" >/dev/null 2>&1
check "... unchanged files are not copied again" bash -c "! grep -q 'style.css\|a.jpg' '$work/published.txt'"
echo 'jpeg, new' >"$site/photos/2026/a.jpg"
"$mirelta" --batch "$site" >/dev/null 2>&1
check "... a changed file is copied" cmp -s "$site/public/photos/2026/a.jpg" "$site/photos/2026/a.jpg"
check "... and only it is listed" \
  test "$(grep -c -e 'a.jpg' -e 'style.css' "$work/published.txt")" = 1

# Settings that reach outside the folder need the user's agreement here as in --batch.
sed -i 's|^publish = .*|publish = "./publish.sh --again"|' "$site/mirelta.toml"
rm -f "$work/published.txt"
snapshot "$site" >"$work/before"
"$mirelta" --rebuild-all "$site" >/dev/null 2>"$work/err"
check "rebuild-all with a command not agreed to: exit 1" test $? -eq 1
check "... names mirelta --allow" grep -q 'mirelta --allow' "$work/err"
check "... ran nothing and changed nothing" \
  bash -c "test ! -e '$work/published.txt' && cmp -s <(cd '$site' && find . -type f ! -name '.*' -print0 | sort -z | xargs -0 sha256sum) '$work/before'"
far="$work/far"
mkdir "$far" && cp "$examples"/* "$far/"
printf 'output = "../far-pages"\n' >"$far/mirelta.toml"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$far" >/dev/null 2>"$work/err"
check "new-month writing outside the folder without agreement: exit 1" test $? -eq 1
check "... nothing written outside, the diary kept" bash -c "test ! -e '$work/far-pages' && test ! -e '$far/archive' && cmp -s '$far/mirelta.txt' '$examples/mirelta.txt'"
"$mirelta" --allow "$far" >/dev/null
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$far" >/dev/null 2>"$work/err"
check "... once agreed: exit 0, the pages outside" test -e "$work/far-pages/202612_1.html"


# The month's pages cannot be published (a folder stands where index.html goes): the diary stays
# whole, no kept diary is written, and the message says the diary is unchanged.
blocked="$work/blocked"
mkdir "$blocked" && cp "$examples"/* "$blocked/"
mkdir "$blocked/index.html"
snapshot "$blocked" >"$work/before"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$blocked" >"$work/out" 2>"$work/err"
check "new-month whose pages cannot be published: exit 1" test $? -eq 1
check "... names index.html" grep -q 'index.html' "$work/err"
check "... says the diary is unchanged" grep -q 'mirelta.txt is as it was' "$work/err"
check "... the diary as it was" cmp -s "$blocked/mirelta.txt" "$examples/mirelta.txt"
check "... nothing changed, no kept diary" bash -c "test ! -e '$blocked/archive' && cmp -s '$work/before' <(cd '$blocked' && find . -type f ! -name '.*' -print0 | sort -z | xargs -0 sha256sum)"
check "... no temporary left" test -z "$(find "$blocked" -name '.*' ! -name . -print -quit)"

# A private diary stays private: the kept diary and the new diary keep its permissions.
private="$work/private"
mkdir "$private" && cp "$examples"/* "$private/" && chmod 600 "$private/mirelta.txt"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$private" >/dev/null 2>"$work/err"
check "a private diary's new month: exit 0" test $? -eq 0
check "... the kept diary private" test "$(stat -c %a "$private/archive/202612.txt")" = 600
check "... the new diary private" test "$(stat -c %a "$private/mirelta.txt")" = 600

# archive/ that leads out of the folder: --new-month refuses, writing nothing there or here.
outside="$work/outside" && mkdir -p "$outside/archive"
linked="$work/linked"
mkdir "$linked" && cp "$examples"/* "$linked/" && ln -s "$outside/archive" "$linked/archive"
snapshot "$linked" >"$work/before"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$linked" >/dev/null 2>"$work/err"
check "new-month with archive a link out of the folder: exit 1" test $? -eq 1
check "... says so" grep -q 'archive is a link that leads out of the folder' "$work/err"
check "... nothing written outside" test -z "$(ls -A "$outside/archive")"
check "... nothing changed here" cmp -s "$work/before" <(snapshot "$linked")
# --rebuild-all reads no kept diary from outside: neither through archive/ nor through a link in it.
cp "$examples/mirelta.txt" "$outside/archive/202611.txt"
"$mirelta" --rebuild-all "$linked" >/dev/null 2>"$work/err"
check "rebuild-all with archive a link out of the folder: exit 1" test $? -eq 1
check "... naming archive" grep -q ': archive (a link that leads out of the folder)' "$work/err"
check "... nothing changed" cmp -s "$work/before" <(snapshot "$linked")
rm "$linked/archive" && mkdir "$linked/archive" && ln -s "$outside/archive/202611.txt" "$linked/archive/202611.txt"
snapshot "$linked" >"$work/before"
"$mirelta" --rebuild-all "$linked" >/dev/null 2>"$work/err"
check "rebuild-all with a kept diary that links out of the folder: exit 1" test $? -eq 1
check "... naming it" grep -q 'archive/202611.txt (a link that leads out of the folder)' "$work/err"
check "... nothing changed" cmp -s "$work/before" <(snapshot "$linked")

# A diary that is a link: a new diary would end the link, so the new month is refused.
through="$work/through"
mkdir -p "$through/diaries" && cp "$examples"/* "$through/" && mv "$through/mirelta.txt" "$through/diaries/2026.txt"
ln -s diaries/2026.txt "$through/mirelta.txt"
snapshot "$through" >"$work/before"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$through" >/dev/null 2>"$work/err"
check "new-month with mirelta.txt a link: exit 1" test $? -eq 1
check "... says so" grep -q 'mirelta.txt is a link' "$work/err"
check "... the link kept" test -L "$through/mirelta.txt"
check "... nothing changed" cmp -s "$work/before" <(snapshot "$through")

# With marks on, the month end writes the site as the files now are: the one read of the diary is
# said once, as every command says it ("read DIR/mirelta.txt").
mkdir "$work/marked" && cp "$examples"/* "$work/marked/"
echo 'marks = true' >"$work/marked/mirelta.toml"
SOURCE_DATE_EPOCH=$(at 2027-01-02) "$mirelta" --new-month "$work/marked" >"$work/out" 2>"$work/err"
check "marks on: the month end exits 0" test $? -eq 0
check "... says it read the diary" grep -qx "read $work/marked/mirelta.txt" "$work/out"
check "... once, not again as the run reads it" test "$(grep -cE '^read |^Reading "mirelta\.txt"' "$work/out")" -eq 1

finish
