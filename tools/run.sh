#!/usr/bin/env bash
# Installs what the game needs, builds it, writes the card set when it is missing and starts the game in the
# player's data directory, where tarmelune.dat is kept between runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tarmelune cardgen

data="${XDG_DATA_HOME:-$HOME/.local/share}/tarmelune"
mkdir -p "$data"
complete=1
for f in back c1 c13 d1 d13 h1 h13 s1 s13; do [ -f "$data/set/$f.bmp" ] || complete=0; done
if [ "$complete" -eq 0 ] || [ "$(ls "$data/set" 2>/dev/null | wc -l)" -lt 53 ]; then
  "$build/cardgen" "$data"
fi
cd "$data"
exec "$build/tarmelune"
