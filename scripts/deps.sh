#!/usr/bin/env bash
# Installs the Debian packages the suite builds and runs with, when missing.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite qt6-multimedia-dev
      libssl-dev openssl libpugixml-dev libcpp-httplib-dev libgtest-dev libgmock-dev
      libbenchmark-dev libgstreamer1.0-dev libzstd-dev fonts-dejavu-core locales xvfb xauth
      cups printer-driver-cups-pdf libcups2-dev poppler-utils
      # The print program's end-to-end test presses its Print button on an X display.
      xdotool
      # At run time: the windowing plugins, and the GStreamer plugins Qt's media
      # backend plays the alarm sound with (base: decoding and conversion; good:
      # the MP3 decoder and parser, the ID3 reader and the audio sinks).
      qt6-qpa-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good
      # clang builds the sanitizer and fuzz configurations; its sanitizer
      # and libFuzzer runtimes are only recommended, so named here.
      clang libclang-rt-14-dev
      # The build links with LLVM's linker where it is installed, much faster.
      lld)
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
