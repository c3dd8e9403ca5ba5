#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it
# (the format target applies it), or includes a library header by its bare name.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files as clang-format makes them"
# Headers of the libraries are included by layer ("model/x.h"); the script names any that is not.
python3 scripts/includes-by-layer.py --check . >/dev/null || {
    python3 scripts/includes-by-layer.py --check .
    exit 1
}
echo "format: includes by layer"
