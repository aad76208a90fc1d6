#!/usr/bin/env bash
# Installs what the browser build and its end-to-end test need on top of scripts/setup.sh:
# Debian's Emscripten and Chromium, the tools that unpack and build Debian source
# packages, and a deb-src line so that `apt-get source` finds them.
# Does nothing when everything is present; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(emscripten chromium dpkg-dev xz-utils tcl nettle-dev)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

updated=0
# Source packages come from the same archive as the binaries.
SRC_LIST=/etc/apt/sources.list.d/vantrel-deb-src.sources
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "setup-web: adding Debian's source archive to apt"
  $SUDO tee "$SRC_LIST" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  $SUDO apt-get update -q
  updated=1
fi

# Node.js and npm (the test's driver) may come from Debian or from NodeSource.
if ! command -v npm >/dev/null; then PACKAGES+=(nodejs npm); fi

source "$(dirname "$0")/apt-install.sh"
install_missing setup-web "$updated" "${PACKAGES[@]}"
