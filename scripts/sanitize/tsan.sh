#!/bin/sh
# Builds everything with the thread checker in build/tsan and runs every
# suite there: among them base (the log), engine (main-thread queue, timers,
# thread pool, web requests), services (Loom) and the launcher's downloads.
# Mono's runtime and GC are built without the checker, so in the script
# suites it sees only our side of their threads (attachment, the watchdog,
# the debugger agent); those suites pass under it and stay in.
# The rules in tsan.supp cover only libraries built without the checker.
# Extra arguments go to ctest (for example -R LoomTest).
set -e
jobs=${JOBS:-$(nproc)}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROVANE_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
cmake --build "$build" -j"$jobs"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/sanitize/tsan.supp"
# Left out here, and run by `make test`: the build under a 512 MiB address
# space limit (the checker's own memory reserves far more), and the watchdog
# test that asks a script thread spinning in JIT code for its frames with a
# signal, which the checker holds back until that thread calls into a
# library (the report then names the call instead of the frame).
left_out="BuildCommandTest.AnAssetLargerThanTheMemoryLimitBuilds"
left_out="$left_out|RunWatchdogTest.AScriptThatDoesNotReturnIsReportedAndTheRunEndsAtItsLimit"
cd "$build" && ctest -j"$jobs" --timeout 300 -E "^($left_out)\$" "$@"
