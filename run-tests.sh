#!/usr/bin/env bash
# Builds Tablo and runs every test under a virtual 1280x1024 screen.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
# Tiles the tests store go with the run, not into the user's cache.
export XDG_CACHE_HOME="$runtime/cache"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$root/build" --output-on-failure --timeout 600 "$@"
# The whole suite also gives each parser's fuzz target a short run (clang, build-fuzz/).
[ $# -gt 0 ] || "$root/scripts/fuzz.sh" --time 30
