#!/usr/bin/env bash
# Redraws the UI's sprites and packs them into data/ui/Atlases/Main. Run from anywhere; builds the tool first.
#   tools/uiatlas/make.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target uiatlas
"$build/tools/uiatlas/uiatlas" draw "$root/data/ui/Sprites"
"$build/tools/uiatlas/uiatlas" pack "$root/data/ui/Sprites" "$root/data/ui/Atlases/Main" "ui/Atlases/Main"
