#!/usr/bin/env bash
# Prints what the failed tests said of their failures, from a run's output
# (CTest's with --output-on-failure): each QtTest failure and its place, a
# line each, at most eight of them. A long run's log keeps a failing test's
# own words in its middle, among thousands of lines; this puts them at its
# end, where a reader of a cut log still sees them.
#   scripts/test-failures.sh build/Testing/last-run.log
set -euo pipefail
log="${1:?give the path of the run output}"
[ -r "$log" ] || exit 0
echo "What the failed tests said (all of it in $log):"
awk '
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { test = $4 }
  /^(FAIL!|XPASS) / { if (shown < 8) { printf "%s: %s\n", test, substr($0, 1, 400); want = 1 } failures++; next }
  want && /^   Loc: / { if (shown < 8) print substr($0, 1, 200); shown++; want = 0 }
  END { if (failures > shown) printf "... and %d more failures\n", failures - shown }
' "$log"
