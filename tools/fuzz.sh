#!/usr/bin/env bash
# Builds the libFuzzer targets (save-record reader, settings parser, scene loader, input-script
# parser, replay reader, and the game's start-up on a save file) with clang in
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
# The game's start-up on a save file needs the whole game: a main build of its own, with the
# fuzzer's coverage on every file, making only that target.
game_build="$root/build/fuzz-game"
# (clang 14 cannot assemble the function-type check beside the coverage counters in some files.)
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function"
sanitize+=" -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S "$root" -B "$game_build" -G Ninja -DGW_FUZZ=ON -DGW_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_C_FLAGS="$sanitize" \
  "${launcher[@]}" >/dev/null
cmake --build "$game_build" --target fuzz_startup

# fuzz NAME BINARY SEEDS...: runs one target; a crash stops the script.
fuzz() {
  local name="$1" binary="$2"
  shift 2
  mkdir -p "$build/corpus_$name"
  echo "fuzz: $name for ${seconds}s"
  local status=0
  "$binary" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/crash_$name-" \
    "$build/corpus_$name" "$@" >"$build/fuzz_$name.log" 2>&1 || status=$?
  grep -E "^(Done|stat::number_of_executed_units|stat::peak_rss_mb)" "$build/fuzz_$name.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$build/fuzz_$name.log"
    echo "fuzz: $name failed (status $status); the input is in $build/crash_$name-*"
    exit "$status"
  fi
}
for name in nrbf settings scene script replay; do
  fuzz "$name" "$build/fuzz_$name" "$root/tests/fuzz/corpus/$name"
done
# Seeds: the save files of the record reader and the saves that once crashed every launch.
# The engine's component pools live until exit, which LeakSanitizer would report as leaks.
ASAN_OPTIONS=detect_leaks=0 fuzz startup "$game_build/tests/fuzz/fuzz_startup" "$root/tests/fuzz/corpus/nrbf" \
  "$root/tests/data/damaged_saves"
