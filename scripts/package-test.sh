#!/usr/bin/env bash
# Builds the Debian package and checks it as a person installing it would meet it: lintian,
# the desktop entry, the AppStream metadata, the manual page, where each file lies, and the
# unpacked program running on a copy of examples/, loading its preview module and opening its
# window with its window program. Prints "N passed, M failed"; exits 1 on a failure.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() {
  failed=$((failed + 1))
  echo "FAIL $1"
  [ -z "${2:-}" ] || printf '%s\n' "$2" | sed 's/^/     /'
}
not() { ! "$@"; }
check() { # check NAME COMMAND...: passes when the command succeeds, shows its output when not
  local name=$1 output
  shift
  if output=$("$@" 2>&1); then pass "$name"; else fail "$name" "$output"; fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! package=$(scripts/package.sh "$build" 2>"$scratch/package.log" | tail -1) || [ ! -f "$package" ]; then
  fail "scripts/package.sh builds the package" "$(cat "$scratch/package.log")"
  echo "$passed passed, $failed failed"
  exit 1
fi
pass "scripts/package.sh builds $package"

version=$(sed -n 's/^project(mirelta VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
check "the package is named after the version in CMakeLists.txt ($version)" \
  test "$(basename "$package")" = "mirelta_${version}_amd64.deb"

# lintian: no error; every warning is explained in the packaging notes (docs/packaging.md).
if ! lintian --fail-on none --tag-display-limit 0 "$package" >"$scratch/lintian.txt" 2>"$scratch/lintian.err"; then
  fail "lintian runs" "$(cat "$scratch/lintian.err")"
fi
errors=$(grep '^E:' "$scratch/lintian.txt")
unexplained=$(grep '^W:' "$scratch/lintian.txt" | while read -r _ _ tag _; do
  grep -q -- "\`$tag\`" docs/packaging.md || echo "$tag"
done | sort -u)
check "lintian reports no error" test -z "$errors"
[ -z "$errors" ] || echo "$errors" | sed 's/^/     /'
check "every lintian warning is explained in docs/packaging.md" test -z "$unexplained"
[ -z "$unexplained" ] || echo "$unexplained" | sed 's/^/     unexplained: /'

control=$(dpkg-deb -f "$package" Depends Recommends Homepage)
check "dependencies come from the binary (Qt, libc)" grep -q 'Depends:.*libqt6widgets6.*' <<<"$control"
check "the Japanese fonts are recommended" grep -q 'Recommends:.*fonts-ipafont-gothic.*fonts-ipafont-mincho' <<<"$control"
check "the package names the home page" grep -q '^Homepage: https\?://' <<<"$control"

root=$scratch/root
dpkg-deb -x "$package" "$root"
share=$root/usr/share
missing=$(for path in usr/bin/mirelta usr/share/applications/mirelta.desktop usr/share/man/man1/mirelta.1.gz \
                      usr/share/doc/mirelta/copyright usr/share/icons/hicolor/scalable/apps/mirelta.svg; do
  [ -s "$root/$path" ] || echo "/$path"
done)
check "the package holds the program, desktop entry, manual page, copyright and icon" test -z "$missing"
[ -z "$missing" ] || echo "$missing" | sed 's/^/     missing: /'
check "the program is executable" test -x "$root/usr/bin/mirelta"

# Every PNG icon must be as large as the folder it lies in says, from 16x16 to 256x256.
wrong=$(for png in "$share"/icons/hicolor/*x*/apps/mirelta.png; do
  size=${png%/apps/*}
  size=${size##*/}
  actual=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [ "$actual" = "$size" ] || echo "$size holds $actual"
done)
check "each PNG icon has the size of its folder" test -z "$wrong"
[ -z "$wrong" ] || echo "$wrong" | sed 's/^/     /'
check "PNG icons from 16x16 to 256x256" \
  test -s "$share/icons/hicolor/16x16/apps/mirelta.png" -a -s "$share/icons/hicolor/256x256/apps/mirelta.png"

# 16 and 24 pixels are drawn for their size: each PNG is its own drawing rendered, not the large
# icon scaled down to it.
for size in 16 24; do
  png=$share/icons/hicolor/${size}x${size}/apps/mirelta.png
  rsvg-convert --width="$size" --height="$size" --output="$scratch/large-$size.png" packaging/mirelta.svg
  rsvg-convert --width="$size" --height="$size" --output="$scratch/small-$size.png" "packaging/mirelta-$size.svg"
  check "the ${size}x${size} icon is not the large icon scaled down" \
    not cmp -s "$png" "$scratch/large-$size.png"
  check "the ${size}x${size} icon is packaging/mirelta-$size.svg rendered" cmp "$png" "$scratch/small-$size.png"
done

desktop=$share/applications/mirelta.desktop
hints=$(desktop-file-validate "$desktop" 2>&1)
check "desktop-file-validate accepts the desktop entry without a hint" test $? -eq 0 -a -z "$hints"
[ -z "$hints" ] || echo "$hints" | sed 's/^/     /'
icon=$(sed -n 's/^Icon=//p' "$desktop")
check "the desktop entry's icon ($icon) is installed" test -s "$share/icons/hicolor/scalable/apps/$icon.svg"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
check "the desktop entry starts the installed program ($exec_program)" test -x "$root/usr/bin/$exec_program"

metainfo=$(find "$share/metainfo" -name '*.metainfo.xml' | head -1)
check "the package holds AppStream metadata" test -s "$metainfo"
check "appstreamcli validate accepts the metadata" appstreamcli validate --no-net "$metainfo"
check "the metadata launches the installed desktop entry" \
  grep -q '<launchable type="desktop-id">mirelta.desktop</launchable>' "$metainfo"
check "the metadata holds the release $version" grep -q "<release version=\"$version\"" "$metainfo"
check "the metadata has a Japanese summary and description" \
  test "$(grep -c 'xml:lang="ja"' "$metainfo")" -ge 2

manual=$share/man/man1/mirelta.1.gz
man_warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >"$scratch/man.txt")
check "man renders the manual page without warnings" test -z "$man_warnings"
[ -z "$man_warnings" ] || echo "$man_warnings" | sed 's/^/     /'
absent=$(for section in SYNOPSIS DESCRIPTION OPTIONS FILES SETTINGS "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -q "^$section\$" "$scratch/man.txt" || echo "$section"
done)
check "the manual page has all its sections" test -z "$absent"
[ -z "$absent" ] || echo "$absent" | sed 's/^/     missing: /'

check "the manual page names the version $version" grep -q "mirelta $version" "$scratch/man.txt"

# The unpacked program: its version, every option its help lists is in the manual page, and a run.
program=$root/usr/bin/mirelta
check "the unpacked program reports version $version" test "$("$program" --version)" = "mirelta $version"
undocumented=$("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u | grep -vx -- '--help-all' |
  while read -r option; do grep -q -- "$option" "$scratch/man.txt" || echo "$option"; done)
check "the manual page documents every option of --help" test -z "$undocumented"
[ -z "$undocumented" ] || echo "$undocumented" | sed 's/^/     undocumented: /'

for run in packaged built; do
  mkdir "$scratch/$run"
  cp examples/* "$scratch/$run/"
done
SOURCE_DATE_EPOCH=1767225600 TZ=UTC "$program" --batch -C "$scratch/packaged" >"$scratch/packaged.out" 2>&1
status=$?
check "the unpacked program's --batch run on the sample exits 0" test "$status" -eq 0
[ "$status" -eq 0 ] || sed 's/^/     /' "$scratch/packaged.out"
SOURCE_DATE_EPOCH=1767225600 TZ=UTC "$build/app/mirelta" --batch -C "$scratch/built" >/dev/null 2>&1
check "its pages are byte for byte those of the program in $build" diff -r "$scratch/built" "$scratch/packaged"
check "its run wrote index.html" test -s "$scratch/packaged/index.html"

# The preview's HTTP part is a module of the program's own, loaded by --serve from beside the
# program: on a port held by another program the unpacked one must fail on the port, not the module.
modules=$(cd "$root" && find usr -name mirelta-preview.so)
check "the package holds the preview module under /usr/lib (${modules:-none})" grep -qx 'usr/lib/.*mirelta/mirelta-preview\.so' <<<"$modules"
python3 -c 'import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(600)' >"$scratch/port" &
holder=$!
for _ in $(seq 600); do [ -s "$scratch/port" ] && break; sleep 0.05; done
port=$(cat "$scratch/port")
"$program" --serve --port "$port" "$scratch/packaged" >/dev/null 2>"$scratch/serve.err"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
check "the unpacked program's --serve loads its module: $(cat "$scratch/serve.err")" \
  grep -qx "mirelta: cannot serve on 127.0.0.1:$port: the port is in use or not allowed" "$scratch/serve.err"

# The window is a program of the program's own, beside the preview's module; mirelta needs no
# Qt Widgets of its own, and the package depends on it through the window program.
windows=$(cd "$root" && find usr -name mirelta-window)
check "the package holds the window program beside the preview's module (${windows:-none})" \
  test "$(dirname "$windows" 2>/dev/null)/mirelta-preview.so" = "$(cd "$root" && find usr -name mirelta-preview.so)"
check "the window program is executable" test -x "$root/$windows"
check "the unpacked program itself needs no Qt Widgets" not grep -q 'libQt6Widgets' <<<"$(readelf -d "$program")"
mkdir "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_RUNTIME_DIR=$scratch/runtime QT_QPA_PLATFORM=offscreen \
  "$program" "$scratch/packaged" >"$scratch/window.out" 2>&1 &
window=$!
started=
for _ in $(seq 300); do
  started=$(readlink "/proc/$window/exe" 2>/dev/null)
  [ "${started##*/}" = mirelta-window ] && break
  kill -0 "$window" 2>/dev/null || break
  sleep 0.1
done
check "the unpacked program opens its window with the unpacked window program (${started:-none}): $(cat "$scratch/window.out")" \
  test "$started" = "$root/$windows"
kill "$window" 2>/dev/null
wait "$window" 2>/dev/null

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
