#!/usr/bin/env bash
# Runs the test suite inside the test session while one busy process per
# core (ZORBEL_LOAD_PROCESSES to change the count) runs beside it, as on a
# machine that builds or tests something else meanwhile. The busy processes
# are stopped by their pids when the run ends, however it ends. Arguments go
# to ctest; run it from the build folder. Not part of CI.
#   cd build && ../scripts/test-under-load.sh
#   cd build && ../scripts/test-under-load.sh -R test_capture_snap_x11 --repeat until-fail:20
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
count="${ZORBEL_LOAD_PROCESSES:-$(nproc)}"
busy=()
stop_load() {
  [ "${#busy[@]}" -gt 0 ] && kill "${busy[@]}" 2>/dev/null
  wait "${busy[@]}" 2>/dev/null || true
}
trap stop_load EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq 1 "$count"); do
  # Reads nothing, so a run in the background does not stop it.
  bash -c 'while :; do :; done' </dev/null &
  busy+=("$!")
done
ZORBEL_TEST_JOBS="$("$here/test-jobs.sh")"
export ZORBEL_TEST_JOBS
echo "test-under-load: $count busy processes ($(nproc) cores), $ZORBEL_TEST_JOBS tests at once," \
  "time scale $("$here/test-time-scale.sh")" >&2
start=$SECONDS
status=0
"$here/test-session.sh" ctest --output-on-failure -j "$ZORBEL_TEST_JOBS" "$@" || status=$?
echo "test-under-load: ctest exited $status after $((SECONDS - start)) s" >&2
exit "$status"
