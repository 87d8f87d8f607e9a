#!/usr/bin/env bash
# Settings that reach outside the folder (publish, an output folder outside it) act only once the
# user agreed with --allow: refused runs write nothing and run nothing; a change needs a new
# agreement; --check and --init never run a command. Also --quiet and the watch's run summary.
#   app/tests/agreement_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"

export SOURCE_DATE_EPOCH=1796000000 TZ=UTC
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
agreed="$work/config/mirelta/agreed.toml"
site="$work/site"  # the folder and the folders beside it; the logs stay out of it
folder="$site/their diary"
mkdir -p "$folder" "$work/logs"
cp "$examples"/* "$folder/"
settings() { printf '%s\n' "$@" >"$folder/mirelta.toml"; }
# The whole folder and the folders beside it, names and contents: what a refused run must leave.
snapshot() { (cd "$site" && find . -type f -print0 | sort -z | xargs -0 sha256sum; find . | sort); }

settings "publish = 'touch ran'"
snapshot >"$work/logs/before"
(cd "$site" && "$mirelta" --batch "their diary" >"$work/logs/out" 2>"$work/logs/err")
check "unagreed publish: --batch exits 1" test $? -eq 1
check "... the command not run" test ! -e "$folder/ran"
check "... nothing written" cmp -s <(snapshot) "$work/logs/before"
check "... naming the command" grep -q "publish: touch ran" "$work/logs/err"
check "... and how to agree, the folder as given, quoted" grep -qF "mirelta --allow 'their diary'" "$work/logs/err"
check "... no status message first" test ! -s "$work/logs/out"
settings "publish = 'touch ran'" 'output = "../pages"'
snapshot >"$work/logs/before"
(cd "$site" && timeout 20 "$mirelta" --serve "their diary" --port 1 >"$work/logs/out" 2>"$work/logs/err")
check "unagreed publish and output: --serve exits 1" test $? -eq 1
check "... before serving or writing anything" cmp -s <(snapshot) "$work/logs/before"
check "... naming how to agree" grep -qF "mirelta --allow 'their diary'" "$work/logs/err"
settings "publish = 'touch ran'"

"$mirelta" --check "$folder" >/dev/null
check "--check needs no agreement" test $? -eq 0
check "... and runs no command" test ! -e "$folder/ran"
mkdir "$work/home"
HOME="$work/home" XDG_CONFIG_HOME= "$mirelta" --init "$work/new" >/dev/null
check "--init needs no agreement" test $? -eq 0
check "... and records none" test ! -e "$work/home/.config/mirelta/agreed.toml"

(cd "$folder" && "$mirelta" --allow >"$work/logs/out" 2>"$work/logs/err")
check "--allow exits 0" test $? -eq 0
check "... showing the command" grep -q "publish: touch ran" "$work/logs/out"
check "... recorded in agreed.toml" grep -qF "publish = \"touch ran\"" "$agreed"
"$mirelta" --batch "$folder" >/dev/null 2>"$work/logs/err"
check "agreed: --batch exits 0" test $? -eq 0
check "... the command ran" test -e "$folder/ran"

rm "$folder/ran"
settings "publish = 'touch ran again'"
"$mirelta" --batch "$folder" >/dev/null 2>"$work/logs/err"
check "a changed command: refused again" test $? -eq 1
check "... not run" test ! -e "$folder/ran"
"$mirelta" --batch --no-publish "$folder" >/dev/null 2>"$work/logs/err"
check "--no-publish: the command needs no agreement" test $? -eq 0

settings 'output = "../out"'
snapshot >"$work/logs/before"
"$mirelta" --batch -C "$folder" >/dev/null 2>"$work/logs/err"
check "an output outside the folder: refused" test $? -eq 1
check "... the output folder not made" test ! -e "$site/out"
check "... nothing written" cmp -s <(snapshot) "$work/logs/before"
check "... naming it" grep -qF "output: $site/out" "$work/logs/err"
"$mirelta" --allow -C "$folder" >/dev/null
"$mirelta" --batch -C "$folder" >/dev/null 2>"$work/logs/err"
check "... agreed: written there" test -s "$site/out/index.html"
settings 'output = "public"'
"$mirelta" --batch -C "$folder" >/dev/null 2>"$work/logs/err"
check "an output inside the folder needs no agreement" test -s "$folder/public/index.html"

"$mirelta" --allow "$folder" >"$work/logs/out"
check "--allow with nothing to agree to exits 0" test $? -eq 0
check "... saying so" grep -q "there is nothing to allow" "$work/logs/out"
settings 'publish = 3'
"$mirelta" --allow "$folder" >/dev/null 2>"$work/logs/err"
check "--allow with a bad mirelta.toml exits 1" test $? -eq 1
check "... naming the file and line" grep -q "mirelta.toml.*1" "$work/logs/err"

# --quiet: the files written, one path a line, and nothing else.
settings 'output = "public"'
"$mirelta" --batch --quiet "$folder" >"$work/logs/out" 2>"$work/logs/err"
check "--quiet: exit 0" test $? -eq 0
check "... only the files written" \
  test "$(cat "$work/logs/out")" = "$(printf '%s\n' "$folder/public/202612_1.html" "$folder/public/index.html")"
check "... nothing on stderr" test ! -s "$work/logs/err"
mv "$folder/tuki.txt" "$work/tuki.txt"
"$mirelta" --batch -q "$folder" >"$work/logs/out" 2>"$work/logs/err"
check "--quiet, a failed run: exit 1" test $? -eq 1
check "... the problem on stderr" grep -q "tuki.txt" "$work/logs/err"
check "... nothing on stdout" test ! -s "$work/logs/out"
mv "$work/tuki.txt" "$folder/tuki.txt"

# --watch checks before every run: refused at first, runs once agreed, refused again after the
# command changes, and the watching goes on meanwhile.
rm -f "$folder/ran"
settings "publish = 'touch ran'" "output = \"public\""
: >"$agreed"
"$mirelta" --watch "$folder" >"$work/logs/watch.out" 2>"$work/logs/watch.err" &
watcher=$!
pids+=("$watcher")
check "--watch, unagreed: the first run refused" eventually grep -qF "mirelta --allow '$folder'" "$work/logs/watch.err"
check "... the command not run" test ! -e "$folder/ran"
check "... and the watching goes on" kill -0 "$watcher"
"$mirelta" --allow "$folder" >/dev/null
touch "$folder/mirelta.toml"
check "... agreed and saved: the command runs" eventually test -e "$folder/ran"
check "... the time and the files written" \
  eventually grep -qF "wrote $folder/public/index.html" "$work/logs/watch.out"
settings "publish = 'touch ran twice'" "output = \"public\""
refusals() { test "$(grep -c 'mirelta --allow' "$work/logs/watch.err")" -eq "$1"; }
check "... a changed command: that run refused" eventually refusals 2
check "... not run" test ! -e "$folder/twice"
check "... the watching goes on" kill -0 "$watcher"
kill -TERM "$watcher"
wait "$watcher"
check "... ended by SIGTERM with 143" test $? -eq 143
watcher=

finish
