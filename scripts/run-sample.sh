#!/usr/bin/env bash
# Installs what is missing, builds, copies the sample diary to a scratch folder and runs
# mirelta there: in its window when a display is present, otherwise with --batch.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
folder=$(mktemp -d "${TMPDIR:-/tmp}/mirelta-sample.XXXXXX")
cp examples/* "$folder/"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/app/mirelta -C "$folder"
else
  build/app/mirelta --batch -C "$folder"
fi
echo
echo "The pages are in $folder:"
ls -1 "$folder"/*.html
