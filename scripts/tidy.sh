#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy (bugprone and performance checks) over
# the tree's C++ sources, or over the files given, with the dev preset's compile commands.
# Prints the findings and fails when there is one. Takes a few minutes for the whole tree
# on two cores, so the test command does not run it.
#     scripts/tidy.sh [file.cpp ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build="$root/build-dev"
[ -f "$build/build.ninja" ] || cmake --preset dev >/dev/null
# Files that include moc's output need it generated first; nothing else is built.
mapfile -t autogen < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_autogen\):.*/\1/p')
ninja -C "$build" "${autogen[@]}" >/dev/null
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp')
fi
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -p "$build" -j "$jobs" -quiet "${files[@]/#/$root/}" >"$log" 2>&1 || true
# Only the findings and their context, not the per-file command lines.
grep -v -e '^clang-tidy-' -e '^\[[0-9]*/[0-9]*\]' -e 'warnings generated' -e '^Suppressed' \
    -e '^Use -header-filter' -e 'NOLINT' -e '^Running clang-tidy' -e '^$' "$log" || true
count=$(grep -c -E '^[^ ].*: (warning|error): ' "$log" || true)
echo "tidy: ${#files[@]} files, $count findings"
[ "$count" -eq 0 ]
