#!/usr/bin/env bash
# Shared set-up for ./test and ./run: installs missing Debian packages, then configures and builds.
# With --packages-only it stops after the packages (the sanitizer and fuzzing builds use that).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KOLVANE_BUILD_DIR:-$ROOT/build}"

PACKAGES=(g++ cmake ninja-build libgtest-dev libgmock-dev qt6-base-dev qt6-svg-dev libpugixml-dev
          libbenchmark-dev xvfb xauth x11-apps imagemagick fonts-dejavu-core iputils-ping iproute2
          pkg-config libssl-dev openssl libmosquitto-dev mosquitto
          g++-mingw-w64-x86-64 clang-format)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = "--packages-only" ]; then exit 0; fi

GEN=()
if command -v ninja >/dev/null 2>&1; then GEN=(-G Ninja); fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S "$ROOT" -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE="${KOLVANE_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$BUILD" --parallel "$(nproc)"
