#!/usr/bin/env bash
# Prints the SHA-256 of the pages that a mirelta binary writes for a fixed set of folders: the
# sample, the sample without its previous month's page, and generated diaries of 3 MB and
# 12 MB. app/tests/golden_pages.sha256 holds what they must be, so that a change that alters any page
# byte of a code page 932 folder without settings is caught.
#   scripts/golden-pages.sh MIRELTA MAKE_DIARY EXAMPLES
set -euo pipefail
mirelta=$(realpath "$1")
make_diary=$(realpath "$2")
examples=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1796000000 TZ=UTC

pages() {  # pages NAME FOLDER: runs mirelta there and prints the hashes of its pages
  "$mirelta" --batch -C "$2" >/dev/null
  (cd "$2" && sha256sum index.html [0-9]*_1.html | sed "s|  |  $1/|")
}

mkdir "$work/sample" "$work/first-month"
cp "$examples"/* "$work/sample/"
cp "$examples"/* "$work/first-month/"
rm "$work/first-month/202611_1.html"
pages sample "$work/sample"
pages first-month "$work/first-month"
for megabytes in 3 12; do
  "$make_diary" "$work/generated-$megabytes" "$megabytes" 7 >/dev/null
  pages "generated-$megabytes" "$work/generated-$megabytes"
done
