#!/usr/bin/env bash
# The batch command line on the sample folder: messages, pages, repeatability, exit codes.
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"

export SOURCE_DATE_EPOCH=1796000000 TZ=UTC
cp "$examples"/* "$work/"
"$mirelta" --batch -C "$work" >"$work.out" 2>"$work.err"
check "a run succeeds" test $? -eq 0
check "four lines" test "$(wc -l <"$work.out")" -eq 4
check "... the diary read first" test "$(head -1 "$work.out")" = "read $work/mirelta.txt"
check "... the time taken last" grep -q '^done: 2 files in [0-9]*\.[0-9][0-9] s$' <(tail -1 "$work.out")
check "nothing on stderr" test ! -s "$work.err"

check "month page written" test -s "$work/202612_1.html"
check "index reaches into November" grep -q '2026-11-29' "$work/index.html"
check "previous page untouched" cmp -s "$examples/202611_1.html" "$work/202611_1.html"
cp "$work/202612_1.html" "$work.month"; cp "$work/index.html" "$work.index"
rm "$work/202612_1.html" "$work/index.html"
(cd "$work" && "$mirelta" --batch >/dev/null)
check "a second run writes the same pages" cmp -s "$work.month" "$work/202612_1.html"
check "... and the same index" cmp -s "$work.index" "$work/index.html"
check "no temporary file" test "$(ls -A "$work" | grep -c '^\.')" -eq 0

mv "$work/tuki.txt" "$work/tuki.moved"
"$mirelta" --batch -C "$work" >/dev/null 2>"$work.err"
check "a missing template exits 1" test $? -eq 1
check "... naming the file" grep -q 'tuki.txt' "$work.err"
check "... keeping the month page" cmp -s "$work.month" "$work/202612_1.html"
check "... and the index" cmp -s "$work.index" "$work/index.html"
mv "$work/tuki.moved" "$work/tuki.txt"

# Warnings after a run go to stderr; stdout keeps the messages and the pages come out as always.
cp "$work/mirelta.txt" "$work.diary"
printf '<date>\r\n20261231\x8b\xe0\r\n' >>"$work/mirelta.txt"   # 20261231金: a Friday it is not
"$mirelta" --batch -C "$work" >"$work.out" 2>"$work.err"
check "a run with warnings succeeds" test $? -eq 0
check "... the weekday warning on stderr" grep -q '^mirelta.txt:.*: warning: the weekday "金" does not match the date' "$work.err"
check "... and the page written as the diary says" \
  env LC_ALL=C grep -q "$(printf '\x81\x69\x8b\xe0\x81\x6a</h4>')" "$work/202612_1.html"
check "... stdout unchanged" test "$(wc -l <"$work.out")" -eq 4

printf 'strict = true\n' >"$work/mirelta.toml"
printf '<date>\r\n20261232\x8b\xe0\r\n' >"$work.tail"
cp "$work.diary" "$work/mirelta.txt"; cat "$work.tail" >>"$work/mirelta.txt"
cp "$work/202612_1.html" "$work.month"; cp "$work/index.html" "$work.index"
"$mirelta" --batch -C "$work" >"$work.out" 2>"$work.err"
check "strict: an error in the diary exits 1" test $? -eq 1
check "... naming its line" grep -q "mirelta.txt line $(($(wc -l <"$work.diary") + 2))\b" "$work.err"
check "... keeping the month page" cmp -s "$work.month" "$work/202612_1.html"
check "... and the index" cmp -s "$work.index" "$work/index.html"
"$mirelta" --check "$work" >"$work.out"
check "--check exits 1 on the error" test $? -eq 1
check "... printing it with line and column" grep -q "^$work/mirelta.txt:$(($(wc -l <"$work.diary") + 2)):7: error: " "$work.out"
check "... and a summary last" bash -c "tail -n1 '$work.out' | grep -q 'errors: 1, warnings: 0'"
rm "$work/mirelta.toml"; cp "$work.diary" "$work/mirelta.txt"
"$mirelta" --check "$work" extra >/dev/null 2>&1
check "--check with two folders exits 2" test $? -eq 2

"$mirelta" --batch --no-such-option >/dev/null 2>&1
check "a wrong option exits 2" test $? -eq 2
"$mirelta" --batch -C "$work/none" >/dev/null 2>&1
check "a missing folder exits 2" test $? -eq 2
"$mirelta" --batch extra >/dev/null 2>&1
check "a positional folder that is not there exits 2" test $? -eq 2
check "--version needs no display" bash -c "DISPLAY= WAYLAND_DISPLAY= '$mirelta' --version | grep -q '^mirelta 2.51$'"
check "--help needs no display" bash -c "DISPLAY= WAYLAND_DISPLAY= '$mirelta' --help | grep -q -- '--directory'"

rm -f "$work.out" "$work.err" "$work.month" "$work.index" "$work.diary" "$work.tail"
finish
