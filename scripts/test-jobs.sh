#!/usr/bin/env bash
# Prints how many tests CTest runs at once: ZORBEL_TEST_JOBS when it is set,
# else three a core this process may run on, at most 16. A test mostly waits
# for a program, an X server or a window manager and keeps about half a core
# busy, so two cores run six of them in about the time two take alone; past
# 16 the longest tests alone set the run's length, and each test may hold
# half a gigabyte (an X server and the program).
set -euo pipefail
if [ -n "${ZORBEL_TEST_JOBS:-}" ]; then
  if ! [[ "$ZORBEL_TEST_JOBS" =~ ^[1-9][0-9]*$ ]]; then
    echo "ZORBEL_TEST_JOBS=$ZORBEL_TEST_JOBS: the number of tests at once must be a whole number from 1" >&2
    exit 2
  fi
  echo "$ZORBEL_TEST_JOBS"
  exit 0
fi
jobs=$((3 * $(nproc)))
echo $((jobs < 16 ? jobs : 16))
