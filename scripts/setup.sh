#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: apt-get runs only when a package is missing, so a second run takes seconds.
set -euo pipefail

PACKAGES=(
  # Build tools
  build-essential cmake ninja-build ccache pkg-config
  # A fast linker for the many test and benchmark programs
  mold
  # Qt 5.15
  qtbase5-dev qtbase5-private-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtwebengine5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2 qml-module-qtquick-layouts
  qml-module-qtwebengine qt5-image-formats-plugins libqt5svg5
  # Graphics
  libglew-dev libglu1-mesa-dev libgl1-mesa-dri
  # The X protocol library: the window's close requests are read and, in the
  # end-to-end tests, sent through it
  libxcb1-dev
  # Serialisation, containers, archives, export
  libprotobuf-dev protobuf-compiler
  libboost-dev libboost-filesystem-dev libboost-system-dev
  libzip-dev zip unzip zlib1g-dev libassimp-dev
  # Image decoding that checks where the data ends
  libjpeg-dev
  # Unicode text
  libicu-dev
  # Tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # Locale sources: the number-text tests compile a decimal-comma locale
  locales
  # Test certificates for the HTTP client tests
  openssl
  # Independent implementations used only by tests as oracles
  libcgal-dev libpolyclipping-dev libpng-dev libglm-dev
  # A second reader of the exported OBJ files, and a JSON parser for the mesh dump
  libtinyobjloader-dev jq
  # xmllint, the outside reader of the VR scene description
  libxml2-utils
  # Outside readers of the exported OBJ files (assimp) and the print pages (pdfinfo)
  assimp-utils poppler-utils
  # node, which checks and runs the scripts the gallery hands to its pages
  nodejs
  # dwebp, the outside decoder of the sample catalogue's WebP pictures
  webp
  # Solar ephemeris, the sun-position tests' oracle
  libnova-dev
  # A font file whose metrics the text-layout tests can rely on
  fonts-dejavu-core
  # The desktop's caches of the program's file types and address schemes, and
  # the validator of its desktop entry
  desktop-file-utils
  # Headless runs
  xvfb xauth
  # The program's end-to-end runs: window search and input, screenshots, and
  # the metric-compatible "Arial" of the user interface
  xdotool imagemagick fonts-liberation2
  # The call stacks of a program that does not end when an end-to-end test
  # asks it to
  gdb
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
