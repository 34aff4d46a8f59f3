#!/usr/bin/env bash
# Builds the libFuzzer targets (save-record reader, settings parser, scene loader, input-script
# parser) with clang in
# build/fuzz and runs each for the given number of seconds (default 30) from the seed corpus in
# tests/fuzz/corpus.
# Inputs it finds go to build/fuzz/corpus_<name>; a crash leaves build/fuzz/crash_<name>-* and
# makes the script fail.
set -euo pipefail
seconds="${1:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CC=clang CXX=clang++ cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DGW_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build"
for name in nrbf settings scene script; do
  mkdir -p "$build/corpus_$name"
  echo "fuzz: $name for ${seconds}s"
  status=0
  "$build/fuzz_$name" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/crash_$name-" \
    "$build/corpus_$name" "$root/tests/fuzz/corpus/$name" >"$build/fuzz_$name.log" 2>&1 || status=$?
  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$build/fuzz_$name.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$build/fuzz_$name.log"
    echo "fuzz: $name failed (status $status); the input is in $build/crash_$name-*"
    exit "$status"
  fi
done
