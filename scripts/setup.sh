#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-translations-l10n
  libsqlite3-dev libjpeg62-turbo-dev libcurl4-openssl-dev libsodium-dev
  fonts-liberation2 fonts-dejavu-core xdg-utils
  libgtest-dev libgmock-dev libbenchmark-dev poppler-utils libssl-dev ca-certificates
  cups printer-driver-cups-pdf libcups2-dev
  # the screen tests: a display, a window manager, and X calls of their own
  xvfb openbox libxcb1-dev
  # opened by the program at run time, not linked: libcurl.so.4, libcups.so.2
  libcurl4 libcups2
)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
