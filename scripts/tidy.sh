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
# At most two jobs (TIDY_JOBS sets fewer).
jobs=${TIDY_JOBS:-$(nproc)}
[ "$jobs" -gt 2 ] && jobs=2
[ -f "$build/build.ninja" ] || cmake --preset dev >/dev/null
# Test files include moc's output; empty stand-ins let them be checked without a build.
stubs="$build/tidy-moc-stubs"
mkdir -p "$stubs"
git grep -h -o '#include "[A-Za-z0-9_]*\.moc"' -- '*.cpp' | sed 's/.*"\(.*\)"/\1/' |
    while read -r moc; do [ -f "$stubs/$moc" ] || : >"$stubs/$moc"; done
if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files '*.cpp')
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg="-I$stubs" "${files[@]/#/$root/}" 2>&1 |
    sed 's/\x1b\[[0-9;]*m//g' >"$log" || true
# Only the findings and their context, not the per-file command lines.
grep -v -e '^clang-tidy-' -e '^\[[0-9]*/[0-9]*\]' -e 'warnings generated' -e '^Suppressed' \
    -e '^Use -header-filter' -e 'NOLINT' -e '^Running clang-tidy' -e '^$' "$log" || true
# grep finds nothing in a clean run; under pipefail that must not end the script unreported.
count=$( (grep -E '^[^ ].*: (warning|error): ' "$log" || true) | sort -u | wc -l)
echo "tidy: ${#files[@]} files, $count findings"
[ "$count" -eq 0 ]
