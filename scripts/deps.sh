#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the game. Only calls apt-get when something is
# missing, so it is cheap to run before every build.
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config git python3 curl ca-certificates
  # clang and its sanitizer runtimes (fuzzing)
  clang libclang-rt-14-dev
  # libraries
  libsdl2-dev libglew-dev libbullet-dev libopenal-dev libpugixml-dev nlohmann-json3-dev
  libprotobuf-dev protobuf-compiler libcurl4-openssl-dev libssl-dev libimgui-dev libstb-dev
  fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # a virtual display with software OpenGL (llvmpipe), so GL tests run without a GPU
  xvfb xauth libgl1 libglx-mesa0 libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps.sh: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "deps.sh: not root and no sudo; install these packages by hand: ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
