#!/usr/bin/env bash
# The window is a module of the program's own (mirelta-window.so): mirelta itself links no Qt but
# Qt Core, opens the window from the module found beside the preview's module from its real file,
# and a copy of the program without its modules fails to open the window with a message naming the
# module, and refuses a module of another version, while its command line works as ever. Without a
# display nothing is loaded at all.
# Usage: window_module_test.sh MIRELTA EXAMPLES STALE-MODULE
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")
stale=$(realpath "$3")

source "$(dirname "$(realpath "$0")")/check_lib.sh"
need readelf binutils
need timeout coreutils
need pgrep procps

work=$(mktemp -d)
window=
cleanup() {
  [ -z "$window" ] || kill "$window" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

needed=$(readelf -d "$mirelta" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
check "readelf lists what mirelta needs (Qt Core at least)" grep -q '^libQt6Core\.so' <<<"$needed"
heavy=$(grep -E '^lib(Qt6(Widgets|Gui|DBus|Network)|httplib|ssl|crypto)' <<<"$needed")
check "mirelta needs no Qt Widgets, Gui, DBus or Network, httplib or OpenSSL (found: ${heavy//$'\n'/ })" \
  test -z "$heavy"

mkdir "$work/diary" "$work/copy" "$work/link" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$examples"/* "$work/diary/"
# The window remembers its folder: not in the person's own settings.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime

# Through a link from another folder the program still finds its module from its real file. The
# window stays open until it is closed; once the module is mapped it must keep running.
ln -s "$mirelta" "$work/link/mirelta"
QT_QPA_PLATFORM=offscreen timeout 60 "$work/link/mirelta" "$work/diary" >"$work/window.out" 2>&1 &
window=$!
loaded=
maps=/dev/null
deadline=$((SECONDS + 30))
while [ -z "$loaded" ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$window" 2>/dev/null; do
  sleep 0.1
  for pid in $(pgrep -P "$window") "$window"; do
    loaded=$(grep -o '/[^ ]*/mirelta-window\.so$' "/proc/$pid/maps" 2>/dev/null | head -1)
    [ -z "$loaded" ] || { maps=/proc/$pid/maps; break; }
  done
done
check "the window start maps the module mirelta-window.so: $(cat "$work/window.out")" test -n "$loaded"
check "the module loaded lies beside the preview's module ($loaded)" test -f "${loaded%/*}/mirelta-preview.so"
check "the module loaded is the real program's, not beside the link ($loaded)" \
  test "${loaded#"$work"/}" = "$loaded"
check "with it Qt Widgets is loaded" grep -q 'libQt6Widgets\.so' "$maps"
exported=$(readelf --dyn-syms --wide "$loaded" 2>/dev/null | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && $8 != "" {print $8}' | sort -u)
check "the module exports its entry and nothing else (${exported//$'\n'/ })" test "$exported" = mirelta_window_module
sleep 2
check "the window is still open after 2 s: $(cat "$work/window.out")" kill -0 "$window"
kill "$window" 2>/dev/null
wait "$window" 2>/dev/null
window=

# A copy of the program without its modules.
cp "$mirelta" "$work/copy/mirelta"
QT_QPA_PLATFORM=offscreen timeout 20 "$work/copy/mirelta" "$work/diary" >"$work/copy.out" 2>"$work/copy.err"
status=$?
check "a copy without its modules exits 1 when the window is to open (got $status)" test "$status" -eq 1
module=$(sed -n 's/^mirelta: the window module \(\/.*\/mirelta-window\.so\) cannot be loaded: .*No such file or directory$/\1/p' "$work/copy.err")
check "its message names the module it looked for, and why: $(cat "$work/copy.err")" test -n "$module"
check "the module is looked for beside the copy's folder, not the real program's ($module)" \
  test "${module#"$work"/}" != "$module"
check "and nothing but that message is written ($(cat "$work/copy.out"))" \
  test ! -s "$work/copy.out" -a "$(wc -l <"$work/copy.err")" -eq 1

# Something else in the module's place: refused with the loader's reason.
if [ -n "$module" ]; then
  mkdir -p "${module%/*}"
  echo "not a shared object" >"$module"
  QT_QPA_PLATFORM=offscreen timeout 20 "$work/copy/mirelta" "$work/diary" >/dev/null 2>"$work/broken.err"
  status=$?
  check "a module that is not a shared object: exit 1 (got $status)" test "$status" -eq 1
  check "named with the loader's reason: $(cat "$work/broken.err")" \
    grep -qx "mirelta: the window module $module cannot be loaded: $module: .*" "$work/broken.err"

  # A module of another version of the program: its table is not used.
  cp "$stale" "$module"
  QT_QPA_PLATFORM=offscreen timeout 20 "$work/copy/mirelta" "$work/diary" >/dev/null 2>"$work/stale.err"
  status=$?
  check "a module of another version: exit 1 (got $status)" test "$status" -eq 1
  check "refused as such: $(cat "$work/stale.err")" \
    grep -qx "mirelta: the window module $module cannot be loaded: it belongs to another version of mirelta" \
    "$work/stale.err"
  rm "$module"
fi

# Without a display nothing is loaded: the usual message, whether the module is there or not.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/copy/mirelta" "$work/diary" >/dev/null 2>"$work/nodisplay.err"
status=$?
check "without a display the copy exits 2 (got $status)" test "$status" -eq 2
check "saying there is no display: $(cat "$work/nodisplay.err")" grep -q '^mirelta: no display' "$work/nodisplay.err"

# The command line needs no module.
SOURCE_DATE_EPOCH=1700000000 TZ=UTC "$work/copy/mirelta" --batch -C "$work/diary" >"$work/batch.out" 2>&1
status=$?
check "the copy's --batch run exits 0 (got $status): $(tail -3 "$work/batch.out")" test "$status" -eq 0
check "and writes index.html" test -s "$work/diary/index.html"

finish
