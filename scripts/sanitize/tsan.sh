#!/bin/sh
# Builds the threaded suites with the thread checker in build/tsan and runs
# them: base (the log), engine (main-thread queue, timers, thread pool, web
# requests), services (Loom), assets, launcher, script and hotfix. The rules
# in tsan.supp cover only libraries built without the checker.
# Extra arguments go to ctest (for example -R LoomTest).
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROVANE_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
cmake --build "$build" -j"$(nproc)" --target base_tests engine_tests services_tests assets_tests \
  launcher_tests script_tests hotfix_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/sanitize/tsan.supp"
cd "$build" && ctest -j8 --timeout 300 -E '_NOT_BUILT$' "$@"
