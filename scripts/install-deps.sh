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
  dragonfly-reverb-vst lsp-plugins-vst
