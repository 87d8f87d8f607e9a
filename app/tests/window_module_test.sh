#!/usr/bin/env bash
# The window is a program of its own (mirelta-window) among the program's modules: mirelta itself
# links no Qt but Qt Core and, to open the window, starts it in its own place with the same
# arguments, found from its real file. A copy of mirelta without it fails to open the window with a
# message naming the program, while its command line works as ever. Without a display nothing is
# started at all.
# Usage: window_module_test.sh MIRELTA EXAMPLES
set -uo pipefail
mirelta=$(realpath "$1")
examples=$(realpath "$2")

source "$(dirname "$(realpath "$0")")/check_lib.sh"
need readelf binutils
need timeout coreutils

not_mapped() { ! grep -qF " $1" "$2"; }  # not_mapped FILE MAPS


needed=$(readelf -d "$mirelta" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
check "readelf lists what mirelta needs (Qt Core at least)" grep -q '^libQt6Core\.so' <<<"$needed"
heavy=$(grep -E '^lib(Qt6(Widgets|Gui|DBus|Network)|microhttpd|gnutls)' <<<"$needed")
check "mirelta needs no Qt Widgets, Gui, DBus or Network, nor the preview's HTTP libraries (found: ${heavy//$'\n'/ })" \
  test -z "$heavy"

mkdir "$work/diary" "$work/copy" "$work/link" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$examples"/* "$work/diary/"
# The window remembers its folder: not in the person's own settings.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime

# Through a link from another folder mirelta still finds the window program from its real file.
# The window stays open until it is closed (by cleanup at the latest).
ln -s "$mirelta" "$work/link/mirelta"
QT_QPA_PLATFORM=offscreen "$work/link/mirelta" --no-publish "$work/diary" >"$work/window.out" 2>&1 &
window=$!
pids+=("$window")
program=
deadline=$((SECONDS + 30))
while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$window" 2>/dev/null; do
  program=$(readlink "/proc/$window/exe" 2>/dev/null)
  if [ "${program##*/}" = mirelta-window ] && grep -q 'libQt6Widgets\.so' "/proc/$window/maps" 2>/dev/null; then break; fi
  sleep 0.1
done
check "mirelta becomes the window program mirelta-window, in the same process ($program): $(cat "$work/window.out")" \
  test "${program##*/}" = mirelta-window
check "the window program lies beside the preview's module ($program)" test -f "${program%/*}/mirelta-preview.so"
check "the window program found is the real program's, not beside the link ($program)" \
  test "${program#"$work"/}" = "$program"
check "with it Qt Widgets is loaded" grep -q 'libQt6Widgets\.so' "/proc/$window/maps"
arguments=$(tr '\0' '\n' <"/proc/$window/cmdline" 2>/dev/null | tail -n +2)
check "it has mirelta's arguments (${arguments//$'\n'/ })" test "$arguments" = "--no-publish"$'\n'"$work/diary"
# One copy of the code in the process: mirelta's own file is no longer mapped once the window runs.
check "mirelta's own code is no longer in the window's process" not_mapped "$mirelta" "/proc/$window/maps"
sleep 2
check "the window is still open after 2 s: $(cat "$work/window.out")" kill -0 "$window"
kill "$window" 2>/dev/null
wait "$window" 2>/dev/null
window=

# A copy of mirelta without the program beside it.
cp "$mirelta" "$work/copy/mirelta"
QT_QPA_PLATFORM=offscreen timeout 20 "$work/copy/mirelta" "$work/diary" >"$work/copy.out" 2>"$work/copy.err"
status=$?
check "a copy without its window program exits 1 when the window is to open (got $status)" test "$status" -eq 1
missing=$(sed -n 's/^mirelta: the window program \(\/.*\/mirelta-window\) cannot be started: No such file or directory$/\1/p' "$work/copy.err")
check "its message names the program it looked for, and why: $(cat "$work/copy.err")" test -n "$missing"
check "the program is looked for from the copy's folder, not the real program's ($missing)" \
  test "${missing#"$work"/}" != "$missing"
check "and nothing but that message is written ($(cat "$work/copy.out"))" \
  test ! -s "$work/copy.out" -a "$(wc -l <"$work/copy.err")" -eq 1

# Something else in the program's place: refused with the system's reason.
if [ -n "$missing" ]; then
  mkdir -p "${missing%/*}"
  printf '\0\0\0\0not a program\n' >"$missing"
  chmod +x "$missing"
  QT_QPA_PLATFORM=offscreen timeout 20 "$work/copy/mirelta" "$work/diary" >/dev/null 2>"$work/broken.err"
  status=$?
  check "a window program that is not a program: exit 1 (got $status)" test "$status" -eq 1
  check "named with the system's reason: $(cat "$work/broken.err")" \
    grep -qx "mirelta: the window program $missing cannot be started: Exec format error" "$work/broken.err"
  rm "$missing"
fi

# Without a display nothing is started: the usual message, whether the program is there or not.
for program in "$mirelta" "$work/copy/mirelta"; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$work/diary" >/dev/null 2>"$work/nodisplay.err"
  status=$?
  check "without a display $program exits 2 (got $status)" test "$status" -eq 2
  check "saying there is no display: $(cat "$work/nodisplay.err")" grep -q '^mirelta: no display' "$work/nodisplay.err"
done

# The command line needs no window program.
SOURCE_DATE_EPOCH=1700000000 TZ=UTC "$work/copy/mirelta" --batch -C "$work/diary" >"$work/batch.out" 2>&1
status=$?
check "the copy's --batch run exits 0 (got $status): $(tail -3 "$work/batch.out")" test "$status" -eq 0
check "and writes index.html" test -s "$work/diary/index.html"

finish
