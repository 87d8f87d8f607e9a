#!/usr/bin/env bash
# Installs what the program needs and is missing, builds the program alone (no test, no benchmark,
# into build-sample/), copies the sample diary to a scratch folder and runs
# mirelta there: in its window when a display is present, otherwise with --batch.
# Usage: scripts/run-sample.sh [cp932|utf8]   (utf8: the sample written in UTF-8, lines kept verbatim)
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-cp932}" in
  cp932) sample=examples ;;
  utf8 | utf-8) sample=examples-utf8 ;;
  *) echo "usage: $0 [cp932|utf8]" >&2; exit 2 ;;
esac
scripts/setup.sh run
cmake -S . -B build-sample -G Ninja -DMIRELTA_TESTS=OFF -DMIRELTA_BENCHMARKS=OFF -DMIRELTA_PACKAGING=OFF >/dev/null
cmake --build build-sample --target mirelta
folder=$(mktemp -d "${TMPDIR:-/tmp}/mirelta-sample.XXXXXX")
cp "$sample"/* "$folder/"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build-sample/app/mirelta -C "$folder"
else
  build-sample/app/mirelta --batch -C "$folder"
fi
echo
echo "The pages are in $folder:"
ls -1 "$folder"/*.html
