#!/usr/bin/env bash
# Installs what is missing, builds the game into build/ and starts it: in a window when there is a display,
# else headless until it is quit. Arguments go to the game.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
(cd "$root" && cmake --preset default && cmake --build --preset default --target sunward)

game="$root/build/app/sunward"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
exec "$game" --headless "$@"
