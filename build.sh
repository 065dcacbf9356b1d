#!/usr/bin/env bash
# Set-up of the Toravel station on Debian 12.
#   ./build.sh run    install what is missing, build, start the station
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh sanitize  the Qt-free layers (skid map, soft PLC, Modbus core, toravel-plc)
#                     and their tests built with AddressSanitizer and UBSan, and run
#   ./build.sh package  build the Debian package in build-package/ and check it with lintian
# TORAVEL_WERROR=ON turns compiler warnings into errors (CI sets it).
set -euo pipefail
cd "$(dirname "$0")"

# What the build and the tests need. Qt Charts wants Qt's OpenGL module, which qt6-base-dev
# only recommends; the station's record needs Qt SQL's SQLite driver plugin; the fonts
# stand in for the station's Windows faces; clang and its runtime build the fuzz targets
# with sanitizers. The plant network publishes over MQTT with libmosquitto and protobuf
# payloads (protoc compiles the schema); its tests run the mosquitto broker, and make a
# throwaway CA with openssl for TLS.
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
  libmodbus-dev libjpeg62-turbo-dev
  libmosquitto-dev protobuf-compiler libprotobuf-dev mosquitto openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-liberation2 fonts-dejavu-core
  # The station on the accessibility bus, as a screen reader reads it (tests/app/bus).
  xvfb dbus-daemon at-spi2-core python3-pyatspi python3-dbus
)

# Only for ./build.sh package: dpkg-shlibdeps computes the package's Depends, lintian
# checks the result.
PACKAGE_TOOLS=(dpkg-dev fakeroot lintian)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORAVEL_WERROR="${TORAVEL_WERROR:-OFF}" "$@"
  cmake --build build
}

case "${1:-}" in
  run)
    install_missing "${PACKAGES[@]}"
    build
    exec ./build/app/toravel
    ;;
  test)
    install_missing "${PACKAGES[@]}"
    build -DTORAVEL_BUILD_FUZZ=ON
    cd build
    # Open-ended fuzzing (label explore) is left out: it is run on purpose with ctest -L explore.
    ctest --output-on-failure --timeout 600 -j2 -LE explore
    ;;
  sanitize)
    install_missing "${PACKAGES[@]}"
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORAVEL_BUILD_GUI=OFF \
      -DTORAVEL_SANITIZE=ON -DTORAVEL_WERROR="${TORAVEL_WERROR:-OFF}"
    cmake --build build-sanitize
    cd build-sanitize
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --output-on-failure --timeout 600 -j2
    ;;
  package)
    install_missing "${PACKAGES[@]}" "${PACKAGE_TOOLS[@]}"
    # The distribution's hardening flags (PIE, RELRO, fortified functions, ...).
    # CMake reads CFLAGS, CXXFLAGS and LDFLAGS only, so the preprocessor's go with them.
    eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
    cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_INSTALL_PREFIX=/usr -DTORAVEL_BUILD_TESTS=OFF -DTORAVEL_BUILD_BENCH=OFF
    cmake --build build-package
    (cd build-package && cpack -G DEB)
    deb=$(ls -t build-package/toravel_*.deb | head -n 1)
    lintian --fail-on error --display-info "$deb"
    echo "Built $deb"
    ;;
  *)
    echo "usage: $0 run | test | sanitize | package" >&2
    exit 2
    ;;
esac
