#!/usr/bin/env bash
# Builds every fuzz target (fuzz/*_fuzzer.cc) with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs them side by side for a bounded time, each from its
# committed seed corpus fuzz/corpus/<name> (the target's name without "_fuzzer"); at most
# CMAKE_BUILD_PARALLEL_LEVEL targets (default: every core) run at once. A target with
# a file fuzz/<name>.machine runs under umockdev-run on the simulated machine that file names.
# Progress goes to one log per target under build/fuzz/logs; a failing target's log is printed.
# Usage: fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$root/build/fuzz"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVTL_BUILD_TESTS=OFF -DVTL_BUILD_BENCH=OFF -DVTL_WERROR=ON \
  -DCMAKE_PROJECT_vtl_INCLUDE="$root/fuzz/hook.cmake" >/dev/null

targets=()
for source in "$root"/fuzz/*_fuzzer.cc; do
  targets+=("$(basename "$source" .cc)")
done
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --build "$build" --target "${targets[@]}" -j"$jobs" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
logs="$build/logs"
rm -rf "$logs"
mkdir -p "$logs"
# New inputs go to scratch corpora; the committed seeds stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Each target's exit status goes to a file beside its log, read once all have ended.
for target in "${targets[@]}"; do
  name=${target%_fuzzer}
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  mkdir -p "$scratch/$name"
  command=("$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix="$build/$name-" "$scratch/$name" "$root/fuzz/corpus/$name")
  if [ -f "$root/fuzz/$name.machine" ]; then
    command=(umockdev-run -d "$build/$name.umockdev" -- "${command[@]}")
    # umockdev's preload comes before the sanitizer runtime.
    command=(env "ASAN_OPTIONS=verify_asan_link_order=0:$ASAN_OPTIONS" "${command[@]}")
  fi
  ("${command[@]}" >"$logs/$name.log" 2>&1 && status=0 || status=$?
    echo "$status" >"$logs/$name.status") &
done
wait
failed=0
for target in "${targets[@]}"; do
  name=${target%_fuzzer}
  if [ "$(cat "$logs/$name.status" 2>/dev/null)" = 0 ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || true)
    echo "fuzz $name: clean, ${runs:-?} runs in ${seconds} s"
  else
    echo "fuzz $name: FAILED, log follows"
    cat "$logs/$name.log"
    failed=1
  fi
done
exit $failed
