#!/usr/bin/env bash
# Writes seed corpora for the fuzz targets from examples/ and examples-utf8/ (and the settings
# in the guide's examples) into the folder given.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
mkdir -p "$out/field_reader" "$out/generation_run" "$out/folder_settings"
for file in examples/*; do
  cp "$file" "$out/field_reader/$(basename "$file")"
done
for file in examples-utf8/*; do
  cp "$file" "$out/field_reader/utf8-$(basename "$file")"
done
# A generation run seed, in the fuzz target's form: the diary of folder DIARY, the five
# templates and the previous month's page of folder TEMPLATES, that page's name, each part ended
# by a line "--8<--"; with "feed", a ninth part, which makes the run write a feed too.
separator=$'\n--8<--\n'
run_seed() {  # run_seed DIARY TEMPLATES [feed]
  cat "$1/mirelta.txt"
  printf '%s' "$separator"
  for name in header_tuki.txt footer_tuki.txt header_index.txt footer_index.txt tuki.txt 202611_1.html; do
    cat "$2/$name"
    printf '%s' "$separator"
  done
  printf '202611_1.html'
  if [ "${3:-}" = feed ]; then
    printf '%s' "$separator"
  fi
}
run_seed examples examples >"$out/generation_run/sample"
run_seed examples examples feed >"$out/generation_run/sample-feed"
# The UTF-8 sample (its mirelta.toml is no part of the input: the diary's bytes decide UTF-8).
run_seed examples-utf8 examples-utf8 >"$out/generation_run/sample-utf8"
run_seed examples-utf8 examples-utf8 feed >"$out/generation_run/sample-utf8-feed"
# Each diary inside the other encoding's templates, whose charset declarations disagree with it.
run_seed examples examples-utf8 >"$out/generation_run/cp932-diary-utf8-templates"
run_seed examples-utf8 examples >"$out/generation_run/utf8-diary-cp932-templates"
# Settings: the guide's examples, the UTF-8 sample's, and the forms of TOML a key can take.
awk '/^```toml$/ { n++; keep = 1; next } /^```$/ { keep = 0 } keep { print > (out "/folder_settings/readme-" n) }' \
  out="$out" README.md docs/*.md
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
