#!/usr/bin/env bash
# The gate judges what the run acts on: a mirelta.toml changed while a run waits for the folder's
# lock (an output folder outside, a publish command, nobody agreed to either) is read by the run
# under the lock and refused there, in every mode without a window: nothing is written outside,
# nothing runs, and the preview never serves the folder the changed settings name.
#   app/tests/gate_change_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"
holder=
# flock holds the lock through its command: its sleep is ended, not flock.
on_exit() { [ -z "$holder" ] || pkill -P "$holder" sleep; }
need flock util-linux

export TZ=UTC XDG_CONFIG_HOME="$work/config" HOME="$work/home"
# 2026-12-20 for the runs; the new month's turn needs a day of January 2027.
december=1797724800
january=1798848000
port=$((20000 + RANDOM % 20000))

# mode, its arguments, the exit status of a refused run ("-" for the modes that go on watching).
modes=(
  "batch|--batch|1"
  "watch|--watch|-"
  "serve|--serve --port $port|-"
  "new month|--new-month|1"
  "rebuild all|--rebuild-all|1"
)
for row in "${modes[@]}"; do
  IFS='|' read -r mode arguments refused <<<"$row"
  folder="$work/$mode/diary"
  outside="$work/$mode/outside"
  mkdir -p "$folder" "$outside"
  cp "$examples"/* "$folder/"
  echo secret >"$outside/secret.txt"
  printf 'output = "public"\n' >"$folder/mirelta.toml"
  export SOURCE_DATE_EPOCH=$december
  [ "$mode" = "new month" ] && export SOURCE_DATE_EPOCH=$january

  # Another run holds the folder; this one reads nothing of mirelta.toml that it acts on yet.
  flock "$folder" sleep 600 &
  holder=$!
  eventually sh -c "! flock -n '$folder' true"
  # shellcheck disable=SC2086
  "$mirelta" $arguments "$folder" >"$work/$mode.out" 2>"$work/$mode.err" &
  running=$!
  pids+=("$running")
  check "$mode: waits for the other run" eventually grep -q "another run is using this folder" "$work/$mode.out" "$work/$mode.err"
  printf 'output = "%s"\npublish = "touch %s/ran"\ncopy = ["mirelta.txt"]\n' "$outside" "$outside" >"$folder/mirelta.toml"
  pkill -P "$holder" sleep  # flock holds the lock through its command
  wait "$holder" 2>/dev/null
  holder=
  check "$mode: the changed settings refused" eventually grep -qF "mirelta --allow" "$work/$mode.err"
  if [ "$refused" = "-" ]; then
    if [ "$mode" = "serve" ]; then
      status=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/secret.txt")
      check "$mode: the folder outside is not served ($status)" test "$status" != 200
    fi
    check "$mode: goes on after the refusal" kill -0 "$running"
    kill -TERM "$running"
    wait "$running"
  else
    wait "$running"
    status=$?
    check "$mode: exit status $refused ($status)" test "$status" -eq "$refused"
  fi
  running=
  check "$mode: nothing written outside" test "$(ls -A "$outside")" = secret.txt
  check "$mode: no command run" test ! -e "$outside/ran"
  check "$mode: the diary still there" test -s "$folder/mirelta.txt"
done

finish
