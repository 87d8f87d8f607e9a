#!/usr/bin/env bash
# Installs with apt-get whatever mirelta needs to build, test and run that is not there yet.
set -euo pipefail

# One package a line, so that additions merge cleanly.
packages=(
  cmake
  ninja-build
  g++
  pkg-config
  libgtest-dev
  libbenchmark-dev
  qt6-base-dev
  libtomlplusplus-dev
  fonts-ipafont-gothic
  fonts-ipafont-mincho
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
  libcpp-httplib-dev
  python3
  curl
  qt6-translations-l10n
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
