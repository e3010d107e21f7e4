#!/usr/bin/env bash
# Installs the Debian packages the suite builds and runs with, when missing.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite qt6-multimedia-dev
      libssl-dev openssl libpugixml-dev libcpp-httplib-dev libgtest-dev libgmock-dev
      libbenchmark-dev fonts-dejavu-core locales xvfb xauth
      cups printer-driver-cups-pdf libcups2-dev poppler-utils
      # clang builds the sanitizer and fuzz configurations; its sanitizer
      # and libFuzzer runtimes are only recommended, so named here.
      clang libclang-rt-14-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests run once under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
