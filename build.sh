#!/usr/bin/env bash
# Set-up of the Toravel station on Debian 12.
#   ./build.sh run    install what is missing, build, start the station
#   ./build.sh test   install what is missing, build, run every test
#   ./build.sh package  build the Debian package in build-package/ and check it with lintian
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-charts-dev libgl-dev
  libmodbus-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth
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
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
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
    echo "usage: $0 run | test | package" >&2
    exit 2
    ;;
esac
