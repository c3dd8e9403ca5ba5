#!/usr/bin/env bash
# Builds the libraries, the watchdog and the tests that do not embed the browser engine with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/, the "sanitize" preset)
# and runs those tests (ctest label "browserless") under a virtual screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitize"
cd "$root"
options=()
[ "${CI:-}" = true ] && options=(-DTABLO_WERROR=ON)
if [ ! -f "$build/build.ninja" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake --preset sanitize "${launcher[@]}" "${options[@]}" >/dev/null
elif [ ${#options[@]} -gt 0 ]; then
    cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target browserless_tests

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export XDG_CACHE_HOME="$runtime/cache"
# Any finding fails the test that made it; leaks of the libraries below Qt are theirs.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" -L browserless --output-on-failure --timeout 900 "$@"
