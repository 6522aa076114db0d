#!/usr/bin/env bash
# Prints the test time scale (see tests/support/zortesttime.h): the value of
# ZORBEL_TEST_TIME_SCALE when it is set (a number from 1 to 100), else 1 plus
# the larger of the 1-minute load average and the threads running now, and
# the half core of each of the suite's ZORBEL_TEST_JOBS past two a core, per
# core this process may run on, clamped to 1..4.
set -euo pipefail
if [ -n "${ZORBEL_TEST_TIME_SCALE:-}" ]; then
  if ! awk -v s="$ZORBEL_TEST_TIME_SCALE" 'BEGIN { exit !(s ~ /^[0-9]+(\.[0-9]+)?$/ && s >= 1 && s <= 100) }'; then
    echo "ZORBEL_TEST_TIME_SCALE=$ZORBEL_TEST_TIME_SCALE: the test time scale must be a number from 1 to 100" >&2
    exit 2
  fi
  echo "$ZORBEL_TEST_TIME_SCALE"
  exit 0
fi
jobs="${ZORBEL_TEST_JOBS:-0}"
[[ "$jobs" =~ ^[0-9]+$ ]] || jobs=0
# The fourth field of /proc/loadavg counts the threads running now, awk among them.
awk -v cores="$(nproc)" -v jobs="$jobs" '{ split($4, r, "/"); load = $1 > r[1] - 1 ? $1 : r[1] - 1
  suite = jobs / 2 - cores; if (suite < 0) suite = 0
  s = 1 + (load + suite) / cores; if (s < 1) s = 1; if (s > 4) s = 4; printf "%.1f\n", s }' /proc/loadavg
