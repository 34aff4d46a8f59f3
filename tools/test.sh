#!/usr/bin/env bash
# Set-up, release build, then the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/setup.sh"
cmake --preset release -S "$root" >/dev/null
cmake --build "$root/build/release"
ctest --test-dir "$root/build/release" --output-on-failure -j "$(nproc)" "$@"
