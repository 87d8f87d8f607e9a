#!/usr/bin/env bash
# The preview's HTTP part (libmicrohttpd, GnuTLS) stays out of the program's start: mirelta needs none of
# those libraries, and --serve loads the module found from the program's real file. A copy of the
# program without its module fails to serve with a message naming the module; a link to the program
# from elsewhere still finds it.
# Usage: preview_module_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")

source "$(dirname "$(realpath "$0")")/check_lib.sh"
need readelf binutils
need python3 python3


needed=$(readelf -d "$mirelta" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
check "readelf lists what mirelta needs (libc at least)" grep -q '^libc\.so' <<<"$needed"
heavy=$(grep -E 'microhttpd|gnutls|httplib|ssl|crypto' <<<"$needed")
check "mirelta needs no libmicrohttpd, GnuTLS or OpenSSL (found: ${heavy//$'\n'/ })" test -z "$heavy"

mkdir "$work/diary" "$work/copy" "$work/link"
cp "$examples"/* "$work/diary/"

# serve_fails NAME PROGRAM: runs PROGRAM --serve on a port held by another program; its status in
# $status, its standard error in NAME.err.
serve_fails() {
  "$2" --serve --port "$port" "$work/diary" >"$work/$1.out" 2>"$work/$1.err"
  status=$?
}

# A port held by another program, so that a started server fails at once, after loading the module.
python3 -c 'import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(600)' >"$work/port" &
holder=$!
pids+=("$holder")
deadline=$((SECONDS + 30))
until [ -s "$work/port" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
port=$(cat "$work/port")
check "a port is held for the test" test -n "$port"

cp "$mirelta" "$work/copy/mirelta"
serve_fails copy "$work/copy/mirelta"
check "a copy without its module exits 1 (got $status)" test "$status" -eq 1
module=$(sed -n 's/^mirelta: cannot serve .*: the preview module \(\/.*\/mirelta-preview\.so\) cannot be loaded: .*No such file or directory$/\1/p' "$work/copy.err")
check "its message names the module it looked for, and why: $(cat "$work/copy.err")" test -n "$module"
check "the module is looked for beside the copy's folder, not the real program's ($module)" \
  test "${module#"$work"/}" != "$module"

ln -s "$mirelta" "$work/link/mirelta"
serve_fails link "$work/link/mirelta"
check "a link to the program loads the module and meets the held port: $(cat "$work/link.err")" \
  grep -qx "mirelta: cannot serve on 127.0.0.1:$port: the port is in use or not allowed" "$work/link.err"
check "and exits 1 (got $status)" test "$status" -eq 1

finish
