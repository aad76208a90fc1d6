#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config make
  libsdl2-dev libepoxy-dev libbullet-dev libopenal-dev libglm-dev nlohmann-json3-dev
  libstb-dev libsqlite3-dev libssl-dev nettle-dev libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev zlib1g-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-quicksand fonts-dejavu-core sqlite3 openssl
  xvfb xauth libgl1-mesa-dri libegl-dev
)

source "$(dirname "$0")/apt-install.sh"
install_missing setup 0 "${PACKAGES[@]}"
