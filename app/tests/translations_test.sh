#!/usr/bin/env bash
# The Japanese catalogue holds every message of the command line: the messages are collected
# from the sources again (as mirelta_lupdate does) into a copy of translations/mirelta_ja.ts, and
# lrelease must find each one translated, none left unfinished or obsolete.
# Arguments: lupdate lrelease APP-FOLDER LUPDATE-OPTION... -- SOURCE... (sources relative to APP-FOLDER)
set -uo pipefail
lupdate=$1 lrelease=$2 app=$3
shift 3
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
shift
source "$(dirname "$(realpath "$0")")/check_lib.sh"

cp "$app/translations/mirelta_ja.ts" "$work/ja.ts"
(cd "$app" && "$lupdate" "${options[@]}" "$@" -ts "$work/ja.ts") \
  >"$work/lupdate.out" 2>&1
check "lupdate reads the sources" grep -q 'Found [0-9]* source text' "$work/lupdate.out"
"$lrelease" "$work/ja.ts" -qm "$work/ja.qm" >"$work/lrelease.out" 2>&1
check "lrelease makes the catalogue" test -s "$work/ja.qm"
check "every message translated" grep -q " finished and 0 unfinished)" "$work/lrelease.out"
check "... none ignored as untranslated" bash -c "! grep -q untranslated '$work/lrelease.out'"
check "no message left over from old sources" bash -c "! grep -q 'type=\"\\(obsolete\\|vanished\\)\"' '$work/ja.ts'"
check "the catalogue in the tree is up to date" cmp -s "$app/translations/mirelta_ja.ts" "$work/ja.ts"
test "$failures" -eq 0 || { cat "$work/lupdate.out" "$work/lrelease.out"; diff "$app/translations/mirelta_ja.ts" "$work/ja.ts" | head -20; }
finish
