#!/usr/bin/env bash
# Writes seed corpora for the fuzz targets from examples/ into the folder given.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
mkdir -p "$out/field_reader" "$out/generation_run"
for file in examples/*; do
  cp "$file" "$out/field_reader/$(basename "$file")"
done
separator=$'\n--8<--\n'
{
  for name in mirelta.txt header_tuki.txt footer_tuki.txt header_index.txt footer_index.txt tuki.txt 202611_1.html; do
    cat "examples/$name"
    printf '%s' "$separator"
  done
  printf '202611_1.html'
} >"$out/generation_run/sample"
# The sample again with a ninth part: the folder settings name a site, and the run writes a feed.
{
  cat "$out/generation_run/sample"
  printf '%s' "$separator"
} >"$out/generation_run/sample-feed"
