#!/usr/bin/env bash
# Installs what is missing, builds the game into build-play/ (a player's build: no development debug keys) and
# starts it: in a window when there is a display, else headless until it is quit. Arguments go to the game.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"
(cd "$root" && cmake --preset play && cmake --build --preset play --target sunward)

game="$root/build-play/app/sunward"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
exec "$game" --headless "$@"
