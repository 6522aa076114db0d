#!/usr/bin/env bash
# Prints what the failed tests said of their failures, from CTest's log of
# the last run (Testing/Temporary/LastTest.log): each QtTest failure and its
# place, a line each, at most eight of them. A long run's log keeps a failing
# test's own words in its middle, among thousands of lines; this puts them
# at its end, where a reader of a cut log still sees them.
#   scripts/test-failures.sh build/Testing/Temporary/LastTest.log
set -euo pipefail
log="${1:?give the path of LastTest.log}"
[ -r "$log" ] || exit 0
echo "What the failed tests said (all of it in $log):"
awk '
  /^[0-9]+\/[0-9]+ Test: / { test = $3 }
  /^(FAIL!|XPASS) / { if (shown < 8) { printf "%s: %s\n", test, substr($0, 1, 400); want = 1 } failures++; next }
  want && /^   Loc: / { if (shown < 8) print substr($0, 1, 200); shown++; want = 0 }
  END { if (failures > shown) printf "... and %d more failures\n", failures - shown }
' "$log"
