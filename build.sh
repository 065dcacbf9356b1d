#!/usr/bin/env bash
# Set-up of the Toravel station on Debian 12.
#   ./build.sh run    install what is missing, build, start the station
#   ./build.sh test   install what is missing, build, run every test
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

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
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
    install_missing
    build
    exec ./build/app/toravel
    ;;
  test)
    install_missing
    build -DTORAVEL_BUILD_FUZZ=ON
    cd build
    ctest --output-on-failure --timeout 600 -j2
    ;;
  *)
    echo "usage: $0 run | test" >&2
    exit 2
    ;;
esac
