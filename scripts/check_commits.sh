#!/bin/sh
# Commit messages since the commit named in scripts/commits-checked-from:
# each commit (merges too) has a subject of at most 72 characters, and each
# commit that is not a merge has a body after a blank line, saying why.
# Without that commit in the history (a shallow clone) the check is skipped.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
base=$(tr -d ' \n' < scripts/commits-checked-from)
if ! git cat-file -e "$base^{commit}" 2>/dev/null; then
  echo "check_commits: $base is not in this clone's history; skipped"
  exit 0
fi
bad=0
for commit in $(git rev-list "$base..HEAD"); do
  subject=$(git log -1 --format=%s "$commit")
  length=$(printf '%s' "$subject" | wc -m)
  if [ "$length" -gt 72 ]; then
    echo "$(git log -1 --format=%h "$commit"): the subject has $length characters (at most 72): $subject"
    bad=1
  fi
  parents=$(git log -1 --format=%p "$commit" | wc -w)
  if [ "$parents" -lt 2 ] && [ -z "$(git log -1 --format=%b "$commit" | tr -d ' \n')" ]; then
    echo "$(git log -1 --format=%h "$commit"): no body says why: $subject"
    bad=1
  fi
done
exit $bad
