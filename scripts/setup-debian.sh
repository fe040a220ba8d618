#!/bin/sh
# Installs the Debian 12 packages that building and testing Mox Duovex need. Does nothing when
# they are all there already.
set -eu

packages="build-essential cmake ninja-build pkg-config ccache
  juce-modules-source libasound2-dev libfreetype-dev libx11-dev libxext-dev libxrandr-dev
  libxinerama-dev libxcursor-dev libxrender-dev libgl-dev libjpeg-dev libpng-dev zlib1g-dev
  libflac-dev libvorbis-dev libogg-dev libexpat1-dev libxsimd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  lilv-utils liblilv-dev lv2-dev libsndfile1-dev sox
  libgtk2.0-dev libsuil-dev libxtst-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth openbox xdotool imagemagick x11-utils groff libtiff-tools poppler-utils
  libebur128-dev help2man dpkg-dev file"

missing=""
for package in $packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
