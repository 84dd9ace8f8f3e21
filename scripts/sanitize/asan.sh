#!/bin/sh
# Builds everything with address and undefined-behaviour checks in
# build/asan and runs the whole test suite there. The leak rules in
# lsan.supp cover only what Mono, and SDL's video start (libdbus, Mesa's GLX)
# keep until exit; the rest must be clean.
# Extra arguments go to ctest (for example -R DownloaderTest).
set -e
jobs=${JOBS:-$(nproc)}
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROVANE_SANITIZE=ON -DROVANE_BENCH=OFF
cmake --build "$build" -j"$jobs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Full unwinding on allocation, so leak stacks reach the Mono frames the rules
# name; asan.supp names the one report from inside Mono.
export ASAN_OPTIONS="fast_unwind_on_malloc=0:suppressions=$root/scripts/sanitize/asan.supp"
# Without the suppression summary, which the command-line tests would read as
# output on stderr.
export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0"
# The window tests draw through OpenGL on Mesa; its llvmpipe driver compiles
# code with LLVM, whose unwind-table registration deadlocks with the full
# unwinding above. softpipe draws the same without compiling.
export GALLIUM_DRIVER=softpipe
# Left out here, and run by `make test`: the build under a 512 MiB address
# space limit (the checker's shadow memory alone reserves terabytes), two
# played runs whose timelines move the player by the wall clock, which frames
# three to five times slower than usual do not keep to, and a run whose
# failing edition's first script call outlasts the 0.3 s the watchdog grants
# past the end of a zero-second play.
left_out="BuildCommandTest.AnAssetLargerThanTheMemoryLimitBuilds"
left_out="$left_out|FirstGameTest.TheGuideTakesANewProjectToAPatchedSecondVersion"
left_out="$left_out|RunInputTest.TheTimelinePlaysTheGameAndItsSavesOutliveAnUpdateAndARestart"
left_out="$left_out|RunTrustTest.AVersionWhoseGameThrowsGivesWayToTheLastOneThatStarted"
cd "$build" && ctest -j"$jobs" --timeout 300 -E "^($left_out)\$" "$@"
