#!/usr/bin/env bash
# Installs what the project needs, builds everything with warnings as errors and runs every test; then runs the
# model tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz harness for a short fixed run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
jobs=$(nproc)

build="$root/build/ci"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARMELUNE_WERROR=ON
cmake --build "$build" -j "$jobs"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

san="$root/build/sanitize"
cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARMELUNE_WERROR=ON -DTARMELUNE_SANITIZE=ON \
  -DTARMELUNE_GUI=OFF
cmake --build "$san" -j "$jobs"
(cd "$san" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

fuzz="$root/build/fuzz"
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTARMELUNE_FUZZ=ON -DTARMELUNE_GUI=OFF -DBUILD_TESTING=OFF
cmake --build "$fuzz" -j "$jobs" --target fuzz_savefile savefile_seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds" "$work/corpus"
"$fuzz/fuzz/savefile_seeds" "$work/seeds"
"$fuzz/fuzz/fuzz_savefile" -runs=50000 -seed=1 -artifact_prefix="$work/" "$work/corpus" "$work/seeds"
