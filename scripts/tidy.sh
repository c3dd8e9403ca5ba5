#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy (bugprone and performance checks) over
# the tree's C++ sources, or over the files given, with the dev preset's compile commands
# (fuzz/ with clang's, configured once beside them).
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
# fuzz/ is built only by clang with TABLO_FUZZ (scripts/fuzz.sh); its compile commands come from
# a configure-only tree of its own. run-clang-tidy passes over a file no compile command names
# without a word, so such files are listed.
fuzzdb="$build/tidy-fuzz"
main=()
fuzz=()
for f in "${files[@]}"; do
    f=${f#"$root"/}
    case "$f" in
    fuzz/*) fuzz+=("$f") ;;
    *) main+=("$f") ;;
    esac
done
if [ ${#fuzz[@]} -gt 0 ] && [ ! -f "$fuzzdb/compile_commands.json" ]; then
    cmake -G Ninja -S "$root" -B "$fuzzdb" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DTABLO_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
unnamed=()
log=$(mktemp)
trap 'rm -f "$log"' EXIT
check() {
    local db=$1
    shift
    local f
    for f in "$@"; do
        grep -qF "\"file\": \"$root/$f\"" "$db/compile_commands.json" || unnamed+=("$f")
    done
    run-clang-tidy -p "$db" -j "$jobs" -quiet -extra-arg="-I$stubs" "${@/#/$root/}" 2>&1 |
        sed 's/\x1b\[[0-9;]*m//g' >>"$log" || true
}
[ ${#main[@]} -eq 0 ] || check "$build" "${main[@]}"
[ ${#fuzz[@]} -eq 0 ] || check "$fuzzdb" "${fuzz[@]}"
# Only the findings and their context, not the per-file command lines.
grep -v -e '^clang-tidy-' -e '^\[[0-9]*/[0-9]*\]' -e 'warnings generated' -e '^Suppressed' \
    -e '^Use -header-filter' -e 'NOLINT' -e '^Running clang-tidy' -e '^$' "$log" || true
# grep finds nothing in a clean run; under pipefail that must not end the script unreported.
count=$( (grep -E '^[^ ].*: (warning|error): ' "$log" || true) | sort -u | wc -l)
[ ${#unnamed[@]} -eq 0 ] || echo "tidy: no compile command, not checked: ${unnamed[*]}"
echo "tidy: $((${#files[@]} - ${#unnamed[@]})) files, $count findings"
[ "$count" -eq 0 ] && [ ${#unnamed[@]} -eq 0 ]
