#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (only the missing ones).
set -euo pipefail
packages=(
  libsdl2-dev libepoxy-dev libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev
  fonts-dejavu-core libspdlog-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
  mono-mcs mono-runtime cmake ninja-build g++ clang pkg-config xvfb xauth
  libegl1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libegl-mesa0 clang-format
  libfuzzer-14-dev libclang-rt-14-dev ccache gnuplot-nox
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
