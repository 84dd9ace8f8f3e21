#!/bin/sh
# Builds the libFuzzer targets with clang in build/fuzz and runs each one for
# a bounded time (FUZZ_SECONDS, default 60) from its seed corpus in
# fuzz/corpus/<target>/, JOBS targets at a time (default: the number of
# cores). New inputs the fuzzer finds go to build/fuzz/corpus/<target>/, the
# kept seeds stay as they are; a crash, leak or timeout fails the run and
# leaves the input that caused it in build/fuzz/findings/. Extra arguments
# name the targets to run.
set -e
jobs=${JOBS:-$(nproc)}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
cd "$root" && make --no-print-directory fuzz JOBS="$jobs"
targets=${*:-$(cd "$root/fuzz" && ls *_fuzz.cpp | sed 's/\.cpp$//')}
mkdir -p "$build/findings"

run_target() {
  target=$1
  seeds="$root/fuzz/corpus/$target"
  if [ ! -d "$seeds" ]; then
    echo "fuzz: no seed corpus for $target in fuzz/corpus/$target" >&2
    return 1
  fi
  mkdir -p "$build/corpus/$target"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" "$seeds" >"$build/$target.log" 2>&1; then
    echo "== $target: FAILED (build/fuzz/$target.log)" >&2
    tail -n 60 "$build/$target.log" >&2
    return 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$build/$target.log")
  echo "== $target: ${seconds}s from $(ls "$seeds" | wc -l) seeds, $runs runs, peak ${rss} MB, no findings"
}

status=0
running=""
count=0
for target in $targets; do
  run_target "$target" &
  running="$running $!"
  count=$((count + 1))
  if [ "$count" -ge "$jobs" ]; then
    for pid in $running; do wait "$pid" || status=1; done
    running=""
    count=0
  fi
done
for pid in $running; do wait "$pid" || status=1; done
exit $status
