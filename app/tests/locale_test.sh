#!/usr/bin/env bash
# The command line speaks the locale's language: Japanese when LC_ALL, LC_MESSAGES or LANG (the
# first one set) is Japanese, English otherwise; the diary check's messages and the pages are the
# same in both.
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"
export SOURCE_DATE_EPOCH=1796000000 TZ=UTC

# with_locale LOCALE-VARIABLES -- COMMAND...: the command with only these locale variables set.
with_locale() {
  local settings=()
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE "${settings[@]}" "$@"
}

# Which language the usage error speaks, for each way the locale is set.
while IFS='|' read -r description settings expected; do
  # shellcheck disable=SC2086
  with_locale $settings -- "$mirelta" --no-such-option >"$work/out" 2>"$work/err"
  check "$description: exit 2" test $? -eq 2
  check "$description: $expected" grep -q "$expected" "$work/err"
done <<'TABLE'
LANG Japanese|LANG=ja_JP.UTF-8|知らないオプションです: --no-such-option
LANG C|LANG=C.UTF-8|unknown option: --no-such-option
nothing set|LANGUAGE=ja|unknown option: --no-such-option
LC_MESSAGES before LANG|LANG=C.UTF-8 LC_MESSAGES=ja_JP.UTF-8|知らないオプションです
LC_ALL before both|LANG=ja_JP.UTF-8 LC_MESSAGES=ja_JP.UTF-8 LC_ALL=C|unknown option
an empty LC_ALL is not set|LC_ALL= LANG=ja_JP.eucJP|知らないオプションです
TABLE

for language in ja en; do
  [ $language = ja ] && locale=ja_JP.UTF-8 || locale=C.UTF-8
  rm -rf "$work/site" && mkdir "$work/site" && cp "$examples"/* "$work/site/"
  with_locale LANG=$locale -- "$mirelta" --help >"$work/help.$language"
  check "$language: --help" test $? -eq 0
  with_locale LANG=$locale -- "$mirelta" --batch "$work/site" >"$work/batch.$language" 2>"$work/err"
  check "$language: --batch exits 0" test $? -eq 0
  check "$language: --batch prints four lines" test "$(wc -l <"$work/batch.$language")" -eq 4
  check "$language: ... never the window's lines" bash -c "! grep -q 'end mirelta\|削除しました' '$work/batch.$language'"
  cp "$work/site/index.html" "$work/index.$language"
  with_locale LANG=$locale -- "$mirelta" --check "$work/site" >"$work/check.$language"
  check "$language: --check exits 0" test $? -eq 0
done
check "ja: --help in Japanese" grep -q '^使い方: mirelta' "$work/help.ja"
check "en: --help in English" grep -q '^Usage: mirelta' "$work/help.en"
check "ja: the diary read" test "$(head -1 "$work/batch.ja")" = "読み込み: $work/site/mirelta.txt"
check "en: the diary read" test "$(head -1 "$work/batch.en")" = "read $work/site/mirelta.txt"
check "ja: the pages written" test "$(sed -n 2,3p "$work/batch.ja")" = \
  "$(printf '書き出し: %s\n' "$work/site/202612_1.html" "$work/site/index.html")"
check "en: the pages written" test "$(sed -n 2,3p "$work/batch.en")" = \
  "$(printf 'wrote %s\n' "$work/site/202612_1.html" "$work/site/index.html")"
check "ja: the time taken" grep -q '^完了: 2 ファイル、[0-9]*\.[0-9][0-9] 秒$' <(tail -1 "$work/batch.ja")
check "en: the time taken" grep -q '^done: 2 files in [0-9]*\.[0-9][0-9] s$' <(tail -1 "$work/batch.en")
check "ja: --check's summary" test "$(tail -1 "$work/check.ja")" = "mirelta: エラー0件、警告0件"
check "en: --check's summary" test "$(tail -1 "$work/check.en")" = "mirelta: errors: 0, warnings: 0"
check "the pages are the same in both" cmp -s "$work/index.ja" "$work/index.en"

# The check names the faulty character, its place and the fix, in the locale's language; so do a
# run refused for settings not agreed to and the question of --allow.
with_locale LANG=C.UTF-8 -- "$mirelta" --init "$work/new" >/dev/null
check "--init writes a folder to check" test $? -eq 0
printf '%s\n' '<date>' '2026112８日' '<date>' '20270111Mon' '<par>' 'x' >>"$work/new/mirelta.txt"
sed -i '1i publish = "true"' "$work/new/mirelta.toml"
while IFS='|' read -r locale expected; do
  with_locale LANG=$locale -- "$mirelta" --check "$work/new" >"$work/out" 2>&1
  check "$locale: --check finds the error" test $? -eq 1
  check "$locale: $expected" grep -qF -- "$expected" "$work/out"
done <<'TABLE'
C.UTF-8|:8: error: the date "2026112８日" is not right: characters 1-8 are the eight digits of year, month and day (e.g. 20261203水). Write the full-width digit "８" at character 8 as the half-width "8"
ja_JP.UTF-8|:8: error: 日付「2026112８日」が正しくありません: 1-8文字目は年月日の数字8桁です (例: 20261203水)。8文字目の全角数字「８」を半角「8」にしてください
C.UTF-8|warning: the weekday "Mon" does not match the date: 2027-01-11 is "月". Write the weekday as the one kanji "月" (full-width, not in Latin letters or half-width kana)
ja_JP.UTF-8|warning: 曜日「Mon」が日付と合いません: 2027年01月11日は「月」です。曜日は漢字一文字「月」で書いてください (全角で、英字や半角カナではなく)
TABLE
while IFS='|' read -r locale expected; do
  with_locale LANG=$locale -- "$mirelta" --batch "$work/new" >"$work/out" 2>&1
  check "$locale: a run with publish not agreed to fails" test $? -eq 1
  check "$locale: $expected" grep -qF -- "$expected" "$work/out"
done <<'TABLE'
C.UTF-8|The settings publish of mirelta.toml reach outside this folder. Check them and allow them with mirelta --allow
ja_JP.UTF-8|mirelta.toml の publish はこのフォルダの外に届きます。内容を確かめて mirelta --allow
TABLE

# A wrong setting and a missing template: the failure's words, its file and line, in the locale's
# language.
mkdir "$work/broken"
cp "$examples"/* "$work/broken/"
printf 'encoding = "auto"\n\nlines = "field"\n' >"$work/broken/mirelta.toml"
rm "$work/broken/footer_tuki.txt"
while IFS='|' read -r locale setting missing; do
  with_locale LANG=$locale -- "$mirelta" --batch "$work/broken" >"$work/out" 2>&1
  check "$locale: a wrong setting fails the run" test $? -eq 1
  check "$locale: $setting" grep -qF -- "$setting" "$work/out"
  mv "$work/broken/mirelta.toml" "$work/broken/settings"
  with_locale LANG=$locale -- "$mirelta" --batch "$work/broken" >"$work/out" 2>&1
  check "$locale: $missing" grep -qF -- "$missing" "$work/out"
  mv "$work/broken/settings" "$work/broken/mirelta.toml"
done <<'TABLE'
C.UTF-8|a setting is wrong: mirelta.toml line 3 (lines: write "fields" or "verbatim")|file not found: footer_tuki.txt
ja_JP.UTF-8|設定が正しくありません: mirelta.toml 3行目 (lines: "fields" か "verbatim" を指定してください)|ファイルが見つかりません: footer_tuki.txt
TABLE
finish
