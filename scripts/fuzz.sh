#!/bin/sh
# Builds the libFuzzer targets with clang in build/fuzz and runs each one for
# a bounded time (FUZZ_SECONDS, default 60) from its seed corpus in
# fuzz/corpus/<target>/. New inputs the fuzzer finds go to
# build/fuzz/corpus/<target>/, the kept seeds stay as they are; a crash,
# leak or timeout stops the run and leaves the input that caused it in
# build/fuzz/findings/. Extra arguments name the targets to run.
set -e
jobs=${JOBS:-$(nproc)}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
cd "$root" && make --no-print-directory fuzz JOBS="$jobs"
targets=${*:-$(cd "$root/fuzz" && ls *_fuzz.cpp | sed 's/\.cpp$//')}
mkdir -p "$build/findings"
for target in $targets; do
  seeds="$root/fuzz/corpus/$target"
  if [ ! -d "$seeds" ]; then
    echo "fuzz: no seed corpus for $target in fuzz/corpus/$target" >&2
    exit 1
  fi
  mkdir -p "$build/corpus/$target"
  echo "== $target: ${seconds}s from $(ls "$seeds" | wc -l) seeds"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" "$seeds" 2>"$build/$target.log" || {
    tail -n 60 "$build/$target.log" >&2
    exit 1
  }
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE' "$build/$target.log" || true
done
