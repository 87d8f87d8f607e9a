#!/usr/bin/env bash
# mirelta --serve from outside, with curl: the pages are served (HTML with the reload script, the file
# itself without it); requests that try to leave the folder, plain or encoded or through a link, the
# inputs and the settings of a folder that is its own output, hidden files, editor backups, methods
# other than GET and HEAD and a foreign Host are refused; ranges are not offered; a taken port is left for the next one, or fails clearly with --port.
# Usage: serve_requests_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")

source "$(dirname "$(realpath "$0")")/check_lib.sh"
need curl curl


# serve NAME ARGUMENTS...: starts mirelta --serve ARGUMENTS with its output in NAME.out and NAME.err
# and waits (at most 60 s) for its address; prints the address, or nothing when it ended first.
serve() {
  local name=$1 deadline=$((SECONDS + 60))
  shift
  "$mirelta" --serve "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$!" 2>/dev/null; do
    if grep -qx 'http://127\.0\.0\.1:[0-9]*/' "$work/$name.out"; then
      grep -x 'http://127\.0\.0\.1:[0-9]*/' "$work/$name.out"
      return
    fi
    sleep 0.1
  done
}

mkdir "$work/diary" "$work/outside"
cp "$examples"/* "$work/diary/"
printf '# the defaults\n' >"$work/diary/mirelta.toml"
echo "secret" >"$work/outside/secret.txt"
echo "hidden" >"$work/diary/.hidden"
head -c 5000 /dev/urandom >"$work/diary/plain.css"
for backup in 'mirelta.txt~' '#mirelta.txt#' 'mirelta.txt.swp'; do echo "backup" >"$work/diary/$backup"; done
ln -s "$work/outside" "$work/diary/link"
ln -s "$work/outside/secret.txt" "$work/diary/secret.html"
mkdir "$work/diary/empty"
address=$(serve first "$work/diary")
if [ -z "$address" ]; then
  echo "FAILED: mirelta --serve did not start"
  cat "$work/first.err"
  exit 1
fi
port=${address#http://127.0.0.1:}
port=${port%/}

# status PATH [CURL-ARGUMENTS...]: the HTTP status of PATH, sent as it is.
status() {
  curl -s --path-as-is -o "$work/body" -w '%{http_code}' "${@:2}" "http://127.0.0.1:$port$1"
}
while IFS='|' read -r description expected path host; do
  if [ -n "$host" ]; then
    got=$(status "$path" -H "Host: $host")
  else
    got=$(status "$path")
  fi
  check "$description: $path${host:+ (Host: $host)} gives $expected, not $got" test "$got" = "$expected"
  check "$description: nothing from outside" bash -c "! grep -q secret '$work/body'"
done <<TABLE
the index|200|/|
the index by name|200|/index.html|
the month page|200|/202612_1.html|
localhost as the host|200|/index.html|localhost:$port
the diary|404|/mirelta.txt|
the diary, encoded|404|/mirelta%2etxt|
the diary through ./|404|/./mirelta.txt|
the settings|404|/mirelta.toml|
a template|404|/header_tuki.txt|
the month list|404|/tuki.txt|
a hidden file|404|/.hidden|
an editor's backup|404|/mirelta.txt~|
an editor's autosave|404|/%23mirelta.txt%23|
an editor's swap file|404|/mirelta.txt.swp|
up and out|404|/../outside/secret.txt|
up and out, twice|404|/../../../../../../etc/passwd|
up and out, encoded dots|404|/%2e%2e/outside/secret.txt|
up and out, encoded slash|404|/..%2foutside%2fsecret.txt|
up and out, all encoded|404|/%2E%2E%2F%2E%2E%2F%2E%2E%2Fetc%2Fpasswd|
up and out, backslash|404|/..%5coutside%5csecret.txt|
a link to a folder outside|404|/link/secret.txt|
a link to a file outside|404|/secret.html|
a folder without index: no listing|404|/empty/|
another host|403|/index.html|evil.example
another host naming the port|403|/index.html|evil.example:$port
TABLE

status /index.html >/dev/null
check "a served page carries the reload script" grep -q '/__mirelta/events' "$work/body"
check "the page on disk does not" bash -c "! grep -q '__mirelta' '$work/diary/index.html'"
# Its words are the user's language's, here (LANG=C.UTF-8) English; Japanese below.
check "the script's words are English under C.UTF-8" \
  grep -qF '"failed":"mirelta: the last rebuild failed; this page is from the run before.","warned":' "$work/body"
check "only 127.0.0.1 listens, not ::1" bash -c "! curl -s -o /dev/null --connect-timeout 2 http://[::1]:$port/"
# The whole of 127.0.0.0/8 is this machine: a server bound to every address would answer 127.0.0.2.
check "only 127.0.0.1 listens, not 127.0.0.2" bash -c "! curl -s -o /dev/null --connect-timeout 2 http://127.0.0.2:$port/"

# A body is never read: other methods get 405 at once, even with a body that never ends. The client
# sends the start of a chunk and then only reads: a client that goes on sending into a connection
# the server has closed may see it reset before it reads the answer, which says nothing of the server.
got=$(timeout 20 python3 - "$port" <<'PY'
import socket, sys
request = b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n10000\r\nxxxx"
with socket.create_connection(("127.0.0.1", int(sys.argv[1]))) as client:
    client.sendall(request)  # one write: the server may close as soon as the head is in
    print(client.makefile("rb").readline().decode().rstrip())
PY
)
check "a chunked POST gets 405 at once, not '$got'" test "$got" = "HTTP/1.1 405 Method Not Allowed"
got=$(curl -s -o /dev/null -w '%{http_code}' -X DELETE "http://127.0.0.1:$port/index.html")
check "DELETE gets 405, not $got" test "$got" = 405
# A range past the end: the whole file, never a 206 with a wrong length.
got=$(curl -s -o "$work/body" -w '%{http_code} %{size_download}' -r 99999999- "http://127.0.0.1:$port/plain.css" 2>/dev/null)
check "a range past the end gets the whole file ($got)" test "$got" = "200 $(stat -c %s "$work/diary/plain.css" 2>/dev/null)"

# A taken port: without --port the next one is used; with --port it fails at once, naming the port.
mkdir "$work/second"
cp "$examples"/* "$work/second/"
next=$(serve second "$work/second")
check "a taken port moves the next preview to another port ($next)" \
  bash -c "[ -n '$next' ] && [ '$next' != '$address' ]"
# Under a Japanese locale the page script carries the catalogue's Japanese, as ASCII escapes.
mkdir "$work/third"
cp "$examples"/* "$work/third/"
japanese=$(LANG=ja_JP.UTF-8 serve third "$work/third")
curl -s -o "$work/third.body" "${japanese}index.html"
escaped() { python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$1"; }
check "the script's words are Japanese under ja_JP.UTF-8" \
  grep -qF "\"close\":$(escaped 閉じる)}" "$work/third.body"
check "... the heading too" grep -qF "\"failed\":$(escaped 'mirelta: 最後の作り直しは失敗しました。このページはその前の実行のものです。')" "$work/third.body"
check "... written in ASCII, so that a code page 932 page reads them too" python3 -c '
import sys
page = open(sys.argv[1], "rb").read()
start = page.index(b"<script>/* mirelta preview")
page[start:page.index(b"</script>", start)].decode("ascii")' "$work/third.body"
"$mirelta" --serve --port "$port" "$work/second" >"$work/taken.out" 2>"$work/taken.err"
check "--port with a taken port exits 1" test $? -eq 1
check "and says which port" grep -q "127.0.0.1:$port" "$work/taken.err"
check "and makes no run" test ! -s "$work/taken.out"
"$mirelta" --serve --port 0 "$work/second" >/dev/null 2>"$work/zero.err"
check "--port 0 is wrong usage" test $? -eq 2
"$mirelta" --watch --port 8000 "$work/second" >/dev/null 2>"$work/watch.err"
check "--port without --serve is wrong usage" test $? -eq 2

finish
