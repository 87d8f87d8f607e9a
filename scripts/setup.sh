#!/usr/bin/env bash
# Installs with apt-get what mirelta needs that is not there yet.
#   scripts/setup.sh        what building and running the program needs, and what the tests need
#   scripts/setup.sh run    only what building and running the program needs
set -euo pipefail

# One package a line, so that additions merge cleanly.
# run: the compiler and build tools, the libraries the program links, the fonts its window shows.
run_packages=(
  cmake
  ninja-build
  g++
  pkg-config
  qt6-base-dev
  qt6-tools-dev
  qt6-l10n-tools
  libtomlplusplus-dev
  nettle-dev
  libmicrohttpd-dev
  fonts-ipafont-gothic
  fonts-ipafont-mincho
)
# test: the tests, benchmarks, fuzzing, sanitizers, the Debian package and the tools that check it.
test_packages=(
  libgtest-dev
  libbenchmark-dev
  clang
  clang-format
  libclang-rt-14-dev
  time
  eatmydata
  dpkg-dev
  lintian
  appstream
  desktop-file-utils
  librsvg2-bin
  man-db
  gzip
  python3-feedparser
  libxml2-utils
  chromium
  python3
  curl
  qt6-translations-l10n
  binutils
  procps
  # the page checkers of web_checkers_test.py: the Nu Html Checker runs on Java, pa11y on Node
  default-jre-headless
  nodejs
  npm
)

case "${1:-all}" in
  run) packages=("${run_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  # A Node.js from elsewhere (such as NodeSource's) brings its own npm, which Debian's npm package
  # conflicts with: the command is what the tests need.
  [ "$package" = npm ] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
