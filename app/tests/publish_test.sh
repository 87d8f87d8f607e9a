#!/usr/bin/env bash
# The publish command of mirelta.toml in batch mode: where and how it runs, what it is told, its
# output after the status messages, a failing or missing command, and --no-publish.
#   app/tests/publish_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"

export SOURCE_DATE_EPOCH=1796000000 TZ=UTC
# The agreements to publish commands are kept here, never in the user's own settings.
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
folder="$work/my diary"
mkdir "$folder"
cp "$examples"/* "$folder/"
# The command records where it ran, its words and the pages, then speaks on both channels.
cat >"$folder/publish.sh" <<'EOF'
#!/bin/sh
{ pwd; for word in "$@"; do echo "word:$word"; done; printf '%s' "$MIRELTA_PAGES"; } >published.txt
echo "sent $# words"
echo "a note" >&2
exit "${PUBLISH_EXIT:-0}"
EOF
chmod +x "$folder/publish.sh"
publish() {  # publish COMMAND: the folder's settings with this publish command, agreed to
  printf "publish = '%s'\n[site]\nurl = \"https://example.org/\"\n" "$1" >"$folder/mirelta.toml"
  "$mirelta" --allow "$folder" >/dev/null
}
publish './publish.sh one "two words" three'

# Started from elsewhere with a relative folder: the command runs in the working folder.
(cd "$work" && "$mirelta" --batch -C "my diary" >"$work/out" 2>"$work/err")
check "a run with a publish command exits 0" test $? -eq 0
check "the command ran in the working folder" test "$(head -1 "$folder/published.txt")" = "$folder"
check "its words split as QProcess splits them" \
  test "$(grep '^word:' "$folder/published.txt" | tr '\n' '|')" = "word:one|word:two words|word:three|"
printf '%s\n' "$folder/202612_1.html" "$folder/index.html" "$folder/atom.xml" >"$work/pages"
check "MIRELTA_PAGES: the written files, whole paths, one a line" \
  cmp -s <(grep -v -e '^word:' "$folder/published.txt" | tail -n +2) "$work/pages"
check "its output after the files written" test "$(sed -n 6p "$work/out")" = "sent 3 words"
check "... the time taken before it" grep -q '^done: 3 files in ' <(sed -n 5p "$work/out")
check "... and nothing else" test "$(wc -l <"$work/out")" -eq 6
check "its errors on stderr" test "$(cat "$work/err")" = "a note"

# A failing command: reported with its exit status; the pages are written all the same.
rm "$folder/index.html" "$folder/published.txt"
PUBLISH_EXIT=3 "$mirelta" --batch -C "$folder" >"$work/out" 2>"$work/err"
check "a failing command exits 1" test $? -eq 1
check "... naming its exit status" grep -q 'exit code 3' "$work/err"
check "... the pages written" test -s "$folder/index.html"

# A command that does not exist.
publish './no-such-command --flag'
"$mirelta" --batch -C "$folder" >"$work/out" 2>"$work/err"
check "a missing command exits 1" test $? -eq 1
check "... naming it" grep -q 'no-such-command' "$work/err"

# No shell: a pipeline is given to sh -c "...".
publish 'sh -c "printenv MIRELTA_PAGES | grep -c / > count.txt"'
"$mirelta" --batch -C "$folder" >/dev/null 2>&1
check "sh -c runs a pipeline" test "$(tr -d ' ' <"$folder/count.txt" 2>/dev/null)" = "3"

# --no-publish.
rm -f "$folder/count.txt"
"$mirelta" --batch --no-publish -C "$folder" >"$work/out" 2>&1
check "--no-publish runs no command" test ! -e "$folder/count.txt"
check "... and the run succeeds" test "$(wc -l <"$work/out")" -eq 5

# A signal while the command runs reaches its whole process group: SIGTERM ends the command and
# mirelta with 143, the pages written before it stay.
ended() {  # ended PID: whether the process is gone (a zombie counts as gone)
  ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null
}
wait_for() {  # wait_for COMMAND...: up to 20 s, for a run that must end by itself
  for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done
  return 1
}
# A command that ignores SIGTERM, and all it started, is killed once the grace is over.
cat >"$folder/stubborn.sh" <<'EOF'
#!/bin/sh
trap '' TERM
sleep 300 &
echo $! >sleeper
echo $$ >pid
wait
echo done >finished
EOF
chmod +x "$folder/stubborn.sh"
for trapped in no yes; do
  rm -f "$folder/pid" "$folder/sleeper" "$folder/index.html"
  if [ "$trapped" = yes ]; then
    publish './stubborn.sh'
  else
    publish 'sh -c "echo $$ > pid; exec sleep 300"'
  fi
  "$mirelta" --batch -C "$folder" >"$work/out" 2>"$work/err" &
  runner=$!
  check "[$trapped trap] the command started" wait_for test -s "$folder/pid"
  sleep 0.2
  command_pid=$(cat "$folder/pid" 2>/dev/null || echo 0)
  check "[$trapped trap] ... in a process group of its own" \
    test "$(ps -o pgid= "$command_pid" | tr -d ' ')" != "$(ps -o pgid= $$ | tr -d ' ')"
  kill -TERM "$runner"
  check "[$trapped trap] SIGTERM ends the run" wait_for ended "$runner"
  ended "$runner" || kill -KILL "$runner"  # a run that hangs fails here rather than holding the test
  wait "$runner"
  check "[$trapped trap] ... with 143" test $? -eq 143
  check "[$trapped trap] ... and the command with it" ended "$command_pid"
  [ "$trapped" = yes ] && check "[$trapped trap] ... and what it started" ended "$(cat "$folder/sleeper")"
  check "[$trapped trap] ... which never finished" test ! -e "$folder/finished"
  check "[$trapped trap] ... the pages written before it" test -s "$folder/index.html"
  check "[$trapped trap] ... saying the command was stopped" grep -q 'signal 15' "$work/err"
  kill -KILL "$command_pid" 2>/dev/null
  [ "$trapped" = yes ] && kill -KILL "$(cat "$folder/sleeper")" 2>/dev/null
done

# The signal goes to the whole group, not to the command alone: a child it started in the
# background, which traps TERM, gets it and says so (sent to the first process only, the child
# would get nothing but the SIGKILL after the grace).
cat >"$folder/parent.sh" <<'SCRIPT'
#!/bin/sh
sh -c 'trap "echo TERM >child-got; exit 0" TERM; echo $$ >child; while :; do sleep 0.1; done' &
echo $$ >pid
wait
SCRIPT
chmod +x "$folder/parent.sh"
rm -f "$folder/pid" "$folder/child" "$folder/child-got"
publish './parent.sh'
"$mirelta" --batch -C "$folder" >"$work/out" 2>"$work/err" &
runner=$!
check "[group] the command and its child started" wait_for test -s "$folder/child"
kill -TERM "$runner"
check "[group] SIGTERM ends the run" wait_for ended "$runner"
ended "$runner" || kill -KILL "$runner"
wait "$runner"
check "[group] ... with 143" test $? -eq 143
check "[group] ... the child in the background got SIGTERM itself" test "$(cat "$folder/child-got" 2>/dev/null)" = TERM
kill -KILL "$(cat "$folder/child" 2>/dev/null || echo 0)" 2>/dev/null

# The same in --watch: Ctrl+C while the command runs ends both, with 130.
rm -f "$folder/pid"
publish 'sh -c "echo $$ > pid; exec sleep 300"'
"$mirelta" --watch -C "$folder" >"$work/out" 2>"$work/err" &
runner=$!
check "--watch: the command started" wait_for test -s "$folder/pid"
sleep 0.2
command_pid=$(cat "$folder/pid" 2>/dev/null || echo 0)
kill -INT "$runner"
check "--watch: SIGINT ends the watching" wait_for ended "$runner"
ended "$runner" || kill -KILL "$runner"
wait "$runner"
check "... with 130" test $? -eq 130
check "... and the command with it" ended "$command_pid"
kill -KILL "$command_pid" 2>/dev/null

# A folder whose name is not UTF-8: the command runs in it, named by its bytes.
odd="$work/$(printf 'diary-\x93\xfa\x8bL')"
mkdir "$odd"
cp "$examples"/* "$odd/"
printf '%s\n' "publish = 'sh -c \"pwd > where.txt\"'" >"$odd/mirelta.toml"
"$mirelta" --allow "$odd" >/dev/null
"$mirelta" --batch "$odd" >/dev/null 2>"$work/err"
check "a folder named in Shift_JIS: the run and its command succeed" test $? -eq 0
check "... the command ran in that folder, byte for byte" test "$(cat "$odd/where.txt" 2>/dev/null)" = "$odd"

finish
