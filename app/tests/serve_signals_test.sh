#!/usr/bin/env bash
# mirelta --serve ended by a signal, with a page open (an event stream): SIGINT exits 130, SIGTERM 143,
# SIGHUP 129, soon; the pages are those a --batch run writes, byte for byte; no hidden temporary file is
# left; the port is free again. A signal right after a save (a 12 MB diary) leaves the old pages or the
# new ones, whole, and no temporary file either.
# Usage: serve_signals_test.sh MIRELTA EXAMPLES MAKE_DIARY
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
make_diary=$(realpath "$3")

source "$(dirname "$(realpath "$0")")/check_lib.sh"
need curl curl
need python3 python3

export SOURCE_DATE_EPOCH=1796000000 TZ=UTC

# serve NAME FOLDER: starts mirelta --serve FOLDER (its pid in $server, output in NAME.out and
# NAME.err) and waits (at most 60 s) for its address, put in $address; false when none came.
# The port is one the system has just found free, not one of those other previews move on to, so
# that nothing else answers there once the server has ended.
serve() {
  local deadline=$((SECONDS + 60)) port
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$mirelta" --serve --port "$port" "$2" >"$work/$1.out" 2>"$work/$1.err" &
  server=$!
  pids+=($server)
  address=
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$server" 2>/dev/null; do
    address=$(grep -x 'http://127\.0\.0\.1:[0-9]*/' "$work/$1.out")
    [ -n "$address" ] && return 0
    sleep 0.05
  done
  echo "mirelta --serve printed no address:"
  cat "$work/$1.err"
  return 1
}
# ended PID: waits (at most 30 s) for PID to end and puts its exit status, or "running", in $status.
ended() {
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$1" 2>/dev/null; do sleep 0.05; done
  if kill -0 "$1" 2>/dev/null; then
    status=running
  else
    wait "$1"
    status=$?
  fi
}
# same_pages REFERENCE FOLDER: FOLDER's pages are REFERENCE's, byte for byte, and it holds no other
# page and no hidden file.
same_pages() {
  for page in "$1"/*.html; do
    cmp -s "$page" "$2/${page##*/}" || return 1
  done
  [ "$(cd "$1" && ls)" = "$(cd "$2" && ls)" ] && [ -z "$(find "$2" -mindepth 1 -name '.*')" ]
}

mkdir "$work/reference"
cp "$examples"/* "$work/reference/"
"$mirelta" --batch "$work/reference" >/dev/null

while read -r signal expected; do
  folder="$work/$signal"
  mkdir "$folder"
  cp "$examples"/* "$folder/"
  serve "$signal" "$folder" || { check "SIG$signal: the preview starts" false; continue; }
  curl -sN "${address}__mirelta/events" >"$work/$signal.events" &
  stream=$!
  pids+=($stream)
  for _ in $(seq 200); do [ -s "$work/$signal.events" ] && break; sleep 0.05; done
  check "SIG$signal: a page's event stream is open" grep -q '^event: state' "$work/$signal.events"
  kill "-$signal" "$server"
  ended "$server"
  check "SIG$signal: exits $expected, not $status" test "$status" = "$expected"
  check "SIG$signal: the pages of a --batch run, whole; no temporary file" same_pages "$work/reference" "$folder"
  ended "$stream"
  check "SIG$signal: the open page's stream is closed" test "$status" != running
  curl -s -o /dev/null --connect-timeout 5 "$address"
  check "SIG$signal: the port is free: nothing answers there" test $? -eq 7
  check "SIG$signal: says nothing is wrong" test ! -s "$work/$signal.err"
done <<'TABLE'
INT 130
TERM 143
HUP 129
TABLE

# A signal while a save is being built: the 12 MB diary of seed 7, then that of seed 8 saved.
"$make_diary" "$work/old" 12 7 >/dev/null
"$make_diary" "$work/new-diary" 12 8 >/dev/null
mkdir "$work/saved"
cp "$work/old"/* "$work/saved/"
"$mirelta" --batch "$work/old" >/dev/null
cp -p "$work/old"/* "$work/saved/"
mkdir "$work/new"
cp -p "$work/old"/* "$work/new/"
cp "$work/new-diary/mirelta.txt" "$work/new/"
"$mirelta" --batch "$work/new" >/dev/null
rm "$work/saved"/*.html
if serve saved "$work/saved"; then
  cp "$work/new-diary/mirelta.txt" "$work/saved/.next"
  mv "$work/saved/.next" "$work/saved/mirelta.txt"
  # The next run has begun when its first message follows the blank line after the first run.
  for _ in $(seq 2000); do
    sed -n '/^$/,$p' "$work/saved.out" | grep -q . && break
    sleep 0.005
  done
  kill -TERM "$server"
  ended "$server"
  check "a signal during a run: exits 143, not $status" test "$status" = 143
  if grep -qE '中断しました|mirelta: ended;' "$work/saved.err"; then
    echo "(the signal came during the run)"
    check "a signal during a run: the old pages, whole; no temporary file" same_pages "$work/old" "$work/saved"
  else
    echo "(the run ended before the signal)"
    check "a run before the signal: its pages, whole; no temporary file" same_pages "$work/new" "$work/saved"
  fi
else
  check "the preview of the 12 MB diary starts" false
fi

finish
