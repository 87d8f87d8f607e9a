#!/usr/bin/env bash
# Writes seed corpora for the fuzz targets from examples/ (and the settings in README.md and
# examples-utf8/) into the folder given.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
mkdir -p "$out/field_reader" "$out/generation_run" "$out/folder_settings"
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
# Settings: the README's examples, the UTF-8 sample's, and the forms of TOML a key can take.
awk '/^```toml$/ { n++; keep = 1; next } /^```$/ { keep = 0 } keep { print > (out "/folder_settings/readme-" n) }' \
  out="$out" README.md
cp examples-utf8/mirelta.toml "$out/folder_settings/examples-utf8"
cat >"$out/folder_settings/key-forms" <<'EOF'
site.url = "https://example.org/"
feed = { file = "d.xml" }
"a b".'c' = 1
[[x.y]]
EOF
cat >"$out/folder_settings/multi-line" <<'EOF'
publish = """
rsync \
  a/ b/"""
output = '''
pub'''
EOF
