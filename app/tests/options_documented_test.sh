#!/usr/bin/env bash
# Every option that --help names is described in the manual page and in the user guide (docs/).
# Arguments: mirelta PROJECT-FOLDER
set -uo pipefail
mirelta=$(realpath "$1")
project=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/check_lib.sh"

options=$("$mirelta" --help | grep -o -- '--[a-z][a-z-]*\|^  -[a-zA-Z]\b\| -[a-zA-Z],' | tr -d ' ,' | sort -u)
check "--help names options" test "$(wc -w <<<"$options")" -gt 10
for option in $options; do
  manual=$(sed 's/\\-/-/g' "$project/packaging/mirelta.1.in")
  check "manual page: $option" grep -qF -- "$option" <<<"$manual"
  check "user guide: $option" grep -qrF --include='*.md' -- "$option" "$project/docs"
done
finish
