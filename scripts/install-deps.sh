#!/usr/bin/env bash
# Installs every package the build, the tests and the programs need (Debian 12).
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake ninja-build ccache pkg-config git \
  juce-modules-source fst-dev \
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev \
  libfreetype-dev libfontconfig1-dev libasound2-dev \
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev \
  fonts-dejavu-core \
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev \
  xvfb xauth openbox libxtst-dev \
  dragonfly-reverb-vst lsp-plugins-vst amsynth linux-perf \
  time

# The 32-bit (i386) set (scripts/build-i386.sh): the multilib compiler, the i386 libraries it links, and
# qemu-user to run its programs where the kernel cannot.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  $SUDO apt-get update
fi
$SUDO apt-get install -y --no-install-recommends \
  g++-multilib qemu-user \
  libflac-dev:i386 libvorbis-dev:i386 libogg-dev:i386 libpng-dev:i386 libjpeg62-turbo-dev:i386 zlib1g-dev:i386 \
  libfreetype-dev:i386 libfontconfig-dev:i386 libasound2-dev:i386 \
  libx11-dev:i386 libxext-dev:i386 libxinerama-dev:i386 libxrandr-dev:i386 libxcursor-dev:i386 \
  libxcomposite-dev:i386 libgl-dev:i386 libgtest-dev:i386 libgmock-dev:i386
