#!/usr/bin/env bash
# The daily loop on the command line: the folder as DIR or as the diary file, folder names that
# are not UTF-8, wrong usage, no display, --init and --watch.
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"
new_sample() {  # new_sample DIR: a copy of the sample folder
  mkdir -p "$1" && cp "$examples"/* "$1/"
}
export SOURCE_DATE_EPOCH=1796000000 TZ=UTC

# The folder named in every way gives the same pages.
new_sample "$work/ref"
"$mirelta" --batch -C "$work/ref" >/dev/null
sjis=$(printf '\x93\xfa\x8bL')  # 日記 in Shift_JIS: not UTF-8
while IFS='|' read -r description folder_name run_in argument; do
  new_sample "$work/$folder_name"
  (cd "$work/$run_in" && "$mirelta" --batch "$argument" >/dev/null 2>"$work/err")
  check "$description: exit 0" test $? -eq 0
  check "$description: the month page" cmp -s "$work/ref/202612_1.html" "$work/$folder_name/202612_1.html"
  check "$description: the index" cmp -s "$work/ref/index.html" "$work/$folder_name/index.html"
done <<TABLE
positional folder|pos|.|pos
positional diary file|file|.|file/mirelta.txt
the diary file in the current folder|here|here|mirelta.txt
the current folder as .|dot|dot|.
a folder name that is not UTF-8|$sjis|.|$sjis
the diary in a folder that is not UTF-8|$sjis-2|.|$sjis-2/mirelta.txt
TABLE
check "the diary-file form writes into the diary's folder" test ! -e "$work/index.html"

# Wrong usage exits 2 and says what is wrong.
while IFS='|' read -r description message args; do
  eval "set -- $args"
  "$mirelta" "$@" >/dev/null 2>"$work/err"
  check "$description exits 2" test $? -eq 2
  check "$description: says so" grep -q -- "$message" "$work/err"
done <<'TABLE'
an empty -C|empty|--batch -C ""
an empty positional folder|empty|--batch ""
-C without a folder|missing folder|--batch -C
two folders|more than one folder|--batch "$work/ref" -C "$work/ref"
a file that is not the diary|mirelta.txt|--batch "$work/ref/tuki.txt"
a missing folder|no such folder|--watch "$work/none"
two modes|cannot be combined|--batch --init
a folder that is not UTF-8 and missing|\\x93\\xFA\\x8BLx|--batch "$work/$(printf '\x93\xfa\x8bL')x"
TABLE
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$mirelta" "$work/ref" >/dev/null 2>"$work/err"
check "no display exits 2" test $? -eq 2
check "... and suggests --batch" grep -q -- "--batch" "$work/err"
"$mirelta" --help >"$work/out"
for word in mirelta.txt tuki.txt index.html mirelta.conf "Exit status" 130 --watch --init; do
  check "--help mentions $word" grep -q -- "$word" "$work/out"
done

# --init writes a ready folder once and refuses a second time, writing nothing.
"$mirelta" --init "$work/site" >/dev/null
check "--init exits 0" test $? -eq 0
for file in mirelta.txt header_tuki.txt footer_tuki.txt header_index.txt footer_index.txt tuki.txt mirelta.toml; do
  check "--init writes $file" test -s "$work/site/$file"
done
check "the templates say UTF-8" grep -q '<meta charset="utf-8">' "$work/site/header_tuki.txt"
check "the settings say UTF-8" grep -q '^encoding = "utf-8"' "$work/site/mirelta.toml"
check "... and verbatim lines" grep -q '^lines = "verbatim"' "$work/site/mirelta.toml"
check "... with a commented [site]" grep -q '^# \[site\]' "$work/site/mirelta.toml"
check "the diary holds today" test "$(sed -n 2p "$work/site/mirelta.txt")" = "20261130月"
check "... and one paragraph" test "$(grep -c '^<par>$' "$work/site/mirelta.txt")" -eq 1
"$mirelta" --batch "$work/site" >/dev/null 2>"$work/err"
check "--batch on a new folder exits 0" test $? -eq 0
check "... writing this month's page" test -s "$work/site/202611_1.html"
echo "my own diary" >"$work/site/mirelta.txt"
"$mirelta" --init "$work/site" >/dev/null 2>"$work/err"
check "a second --init exits 1" test $? -eq 1
check "... naming a file that is there" grep -q 'mirelta.txt' "$work/err"
check "... keeping the diary" test "$(cat "$work/site/mirelta.txt")" = "my own diary"
mkdir "$work/partly" && echo "x" >"$work/partly/tuki.txt"
"$mirelta" --init "$work/partly" >/dev/null 2>&1
check "--init beside one existing file exits 1" test $? -eq 1
check "... writing nothing" test "$(ls -A "$work/partly")" = "tuki.txt"
# --init ended by a file size limit while it writes leaves no file (not even an empty one) that
# would stop the next --init.
mkdir "$work/limited"
bash -c 'ulimit -f 0; exec "$0" --init "$1"' "$mirelta" "$work/limited" >/dev/null 2>&1
check "--init under a file size limit fails" test $? -ne 0
check "... leaving no file" test -z "$(ls -A "$work/limited")"
"$mirelta" --init "$work/limited" >/dev/null 2>&1
check "... and the next --init succeeds" test $? -eq 0
check "... with no empty file" test -z "$(find "$work/limited" -type f -empty)"

# --watch runs at once, after each save (also a save by rename), keeps going after a failed run,
# prints the time and the files of a good run, puts a blank line between runs and ends on SIGINT
# with 130, on SIGTERM with 143.
lines() { test "$(wc -l <"$work/watch.out")" -ge "$1"; }
page_has() { grep -q "$1" "$work/w/202612_1.html" 2>/dev/null; }
for signal in INT TERM; do
  rm -rf "$work/w" && new_sample "$work/w"
  "$mirelta" --watch "$work/w" >"$work/watch.out" 2>"$work/watch.err" &
  watcher=$!
  pids+=("$watcher")
  check "SIG$signal: --watch runs at once" eventually lines 4
  printf '<date>\r\n20261204\x8b\xe0\r\n<par>\r\nwritten in place\r\n' >>"$work/w/mirelta.txt"
  check "SIG$signal: a save rebuilds the page" eventually page_has "written in place"
  check "SIG$signal: a blank line between runs" eventually lines 9
  check "SIG$signal: ... each run begun with the time of day" \
    test "$(grep -c "^[0-2][0-9]:[0-5][0-9]:[0-6][0-9] read $work/w/mirelta.txt$" "$work/watch.out")" -ge 2
  check "SIG$signal: ... then the files written" \
    test "$(sed -n 2,3p "$work/watch.out")" = "$(printf 'wrote %s\n' "$work/w/202612_1.html" "$work/w/index.html")"
  check "SIG$signal: ... and the time it took" grep -q '^done: 2 files in [0-9]*\.[0-9][0-9] s$' <(sed -n 4p "$work/watch.out")
  check "SIG$signal: ... and nothing else" test "$(sed -n 5p "$work/watch.out")" = ""
  cp "$work/w/mirelta.txt" "$work/w/.mirelta.txt.swp"
  printf '<par>\r\nsaved by rename\r\n' >>"$work/w/.mirelta.txt.swp"
  mv "$work/w/.mirelta.txt.swp" "$work/w/mirelta.txt"
  check "SIG$signal: a save by rename rebuilds the page" eventually page_has "saved by rename"
  mv "$work/w/footer_tuki.txt" "$work/w/footer.moved"
  check "SIG$signal: a failed run is reported" eventually grep -q footer_tuki.txt "$work/watch.err"
  mv "$work/w/footer.moved" "$work/w/footer_tuki.txt"
  printf '<par>\r\nafter the failure\r\n' >>"$work/w/mirelta.txt"
  check "SIG$signal: ... and the watching goes on" eventually page_has "after the failure"
  kill -"$signal" "$watcher"
  wait "$watcher"
  status=$?
  watcher=
  expected=$([ "$signal" = INT ] && echo 130 || echo 143)
  check "SIG$signal ends --watch with $expected" test "$status" -eq "$expected"
  check "SIG$signal: no temporary file left" test "$(ls -A "$work/w" | grep -c '^\.')" -eq 0
done

rm -rf "$work/w" && new_sample "$work/w"
"$mirelta" --watch "$work/w" >"$work/watch.out" 2>"$work/watch.err" &
watcher=$!
pids+=("$watcher")
check "a watched folder: first run" eventually lines 4
mv "$work/w" "$work/w.moved"
wait "$watcher"
status=$?
watcher=
check "a watched folder moved away ends --watch with 1" test "$status" -eq 1
check "... saying so" grep -q 'the folder is gone' "$work/watch.err"

finish
