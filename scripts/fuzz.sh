#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs each of them,
# starting from its seed corpus (fuzz/corpus/<target>) and what earlier runs found
# (build-fuzz/corpus/<target>). A crash or a failed check stops with the input kept in
# build-fuzz/findings/.
#
#   scripts/fuzz.sh [--time SECONDS] [--runs N] [--jobs N] [--seed N] [--timeout SECONDS]
#                   [target...]
#
# Defaults: 30 seconds each, two targets at a time, seed 1, 60 seconds for one input. Long runs:
# nice -n 19 scripts/fuzz.sh --seed 0 --runs 10000000 --time 3600 --timeout 600. The time for
# one input is wall time: a run at nice 19 on a busy machine may wait minutes for a core, which
# libFuzzer would report as a hang. Without clang's fuzzer runtime it says so and does nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
seconds=30
runs=-1
jobs=2
# A fixed seed: the test command's short runs try the same inputs every time, so they give the
# same answer on every run; long runs take --seed 0 (a new one each time).
seed=1
timeout=60
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(cd "$root/fuzz/corpus" && ls)

# The fuzzer runtime comes with libclang-rt-dev; a link test tells whether it is there.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
if ! command -v clang++ >/dev/null \
    || ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "fuzz: clang++ with libFuzzer is not installed; the fuzz targets are skipped"
    exit 0
fi

# Under CI (CI=true) clang's warnings are errors here too, as in build/.
options=()
[ "${CI:-}" = true ] && options=(-DTABLO_WERROR=ON)
if [ ! -f "$build/build.ninja" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -G Ninja -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DTABLO_FUZZ=ON "${launcher[@]}" "${options[@]}" >/dev/null
elif [ ${#options[@]} -gt 0 ]; then
    cmake -S "$root" -B "$build" "${options[@]}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

mkdir -p "$build/findings" "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run_one() {
    local target="$1"
    mkdir -p "$build/corpus/$target"
    "$build/fuzz/$target" -max_total_time="$seconds" -runs="$runs" -seed="$seed" \
        -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1
}

summary() {
    local target="$1" status="$2" log="$build/logs/$1.log"
    local execs rate
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    if [ "$status" -eq 0 ]; then
        echo "fuzz: $target: ${execs:-?} runs (${rate:-?}/s), no findings"
    else
        echo "fuzz: $target FAILED (exit $status); log $log:"
        grep -E 'finding:|ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20
    fi
}

# Targets run for the same time, so batches of --jobs keep the cores busy.
failed=0
for ((i = 0; i < ${#targets[@]}; i += jobs)); do
    batch=("${targets[@]:i:jobs}")
    pids=()
    for target in "${batch[@]}"; do
        run_one "$target" &
        pids+=($!)
    done
    for j in "${!batch[@]}"; do
        status=0
        wait "${pids[$j]}" || status=$?
        summary "${batch[$j]}" "$status"
        [ "$status" -eq 0 ] || failed=1
    done
done
exit "$failed"
