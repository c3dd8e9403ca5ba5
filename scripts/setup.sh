#!/usr/bin/env bash
# Installs what building, running and testing Tablo needs on Debian 12; quick when all is there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-webengine-dev qt6-svg-dev qt6-pdf-dev
    libvlc-dev vlc-plugin-base vlc-plugin-video-output
    libsodium-dev libxss-dev
    xvfb xauth xdotool x11-utils openbox imagemagick ffmpeg fonts-liberation2
    clang-format ccache
    dpkg-dev lintian file
    clang libclang-rt-14-dev
    fuse3 python3-fusepy
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
