#!/usr/bin/env bash
# Installs every system package that the build, the tests and the benchmarks need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
    build-essential cmake git pkg-config
    juce-modules-source juce-tools lv2-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libasound2-dev libfreetype-dev libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev libgtk-3-dev
    libcurl4-gnutls-dev libexpat1-dev
    clang libclang-rt-14-dev valgrind
    xvfb xauth fonts-dejavu-core
    python3 python3-pil
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
