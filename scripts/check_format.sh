#!/bin/sh
# Checks that our C++ files follow .clang-format, changing nothing: every
# tracked .h/.cpp outside build folders and third-party code. Prints the
# differences clang-format would make and exits non-zero when there are any.
# Extra arguments limit the check to those files.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if [ "$#" -gt 0 ]; then
  files="$*"
else
  files=$(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc' | grep -Ev '^(build|third_party|external|vendor)/' || true)
fi
[ -n "$files" ] || exit 0
echo "$files" | tr ' ' '\n' | xargs -P "$(nproc)" -n 20 "$format" --dry-run -Werror --style=file
