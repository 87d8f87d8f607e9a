#!/usr/bin/env bash
# Builds mirelta and the files around it in build/ (or the folder given as the first argument)
# and writes the Debian package mirelta_<version>_amd64.deb there; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target mirelta package_files
rm -f "$build"/mirelta_*.deb
output=$(cd "$build" && cpack -G DEB 2>&1) || { echo "$output" >&2; exit 1; }
package=$(find "$build" -maxdepth 1 -name 'mirelta_*_amd64.deb' | head -1)
[ -n "$package" ] || { echo "package.sh: cpack wrote no package in $build" >&2; exit 1; }
echo "$package"
