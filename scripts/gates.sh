#!/bin/sh
# The gates that CI runs after `make test` (whose build already treats
# warnings as errors): the C++ files' format (.clang-format), the commit
# messages' form, the address/undefined-behaviour suite, the thread checker's
# suite and a bounded run of every fuzz target. Each part prints
# its wall and CPU time, which CI's time budget is measured from.
# JOBS (default: the number of cores) and FUZZ_SECONDS are passed on.
# CPU time of .ci/run from a clean clone without a compiler cache: make test
# 990 s, asan 1850 s, tsan 1090 s, fuzz 790 s (of which 300 s fuzzing); on two
# cores about 45 minutes of CI's 90.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
gate() {
  name=$1
  shift
  echo "== gate $name"
  /usr/bin/time -f "== gate $name: %e s wall, %U s user, %S s system" "$@"
}
gate format scripts/check_format.sh
gate commits scripts/check_commits.sh
gate asan scripts/sanitize/asan.sh
gate tsan scripts/sanitize/tsan.sh
gate fuzz scripts/fuzz.sh
