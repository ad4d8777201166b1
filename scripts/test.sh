#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under a virtual display (GL tests open a window).
#   scripts/test.sh               build/, RelWithDebInfo
#   scripts/test.sh --sanitize    build-asan/, AddressSanitizer + UBSan, no benchmarks
# Other arguments go to ctest (for example -R Math).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=default
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --sanitize) preset=sanitize ;;
    *) ctest_args+=("$arg") ;;
  esac
done

"$root/scripts/deps.sh"
cd "$root"
cmake --preset "$preset"
cmake --build --preset "$preset"
# The sanitizer options live in the test preset (CMakePresets.json).
xvfb-run -a -s "-screen 0 1280x720x24" \
  ctest --preset "$preset" -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}" "${ctest_args[@]}"
