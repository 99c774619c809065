#!/usr/bin/env bash
# Installs what the game needs, builds it (the build draws the card set) and starts the game. The game keeps its
# files in ${XDG_DATA_HOME:-~/.local/share}/tarmelune, where tarmelune.dat is kept between runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tarmelune cardset_data
exec "$build/tarmelune"
