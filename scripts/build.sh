#!/usr/bin/env bash
# Configures (once) and builds the given targets in build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
# Under CI (CI=true, as CI services set it) warnings are errors.
options=()
[ "${CI:-}" = true ] && options=(-DTABLO_WERROR=ON)
if [ ! -f "$build/build.ninja" ]; then
    launcher=()
    # ccache, when present, makes rebuilds in fresh clones quick.
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${options[@]}"
elif [ ${#options[@]} -gt 0 ]; then
    cmake -S "$root" -B "$build" "${options[@]}"
fi
cmake --build "$build" -j"$(nproc)" ${1:+--target "$@"}
