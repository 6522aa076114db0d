#!/usr/bin/env bash
# Runs a command on an X display of its own, of the given size, under
# openbox, with Qt scaling its windows by the given pixel ratio: a scaled
# screen large enough for the windows' designed sizes. With --dpi the
# display also tells its resolution (the server's and Xft.dpi), as desktops
# set for a high-resolution screen do, on top of Qt's scaling.
#   tests/windowlook/scaled-display.sh 2560x1600 2 [--dpi 192] test_windowlook_x11 ...
set -euo pipefail

# How many 50 ms polls make a ceiling of `$1` polls on the test time scale
# (tests/support/zortesttime.h) that CTest or the test session exports.
polls() {
  awk -v n="$1" -v s="${ZORBEL_TEST_TIME_SCALE:-1}" 'BEGIN { printf "%d", n * s + 0.999 }'
}

size="$1"
ratio="$2"
shift 2
dpi=""
if [ "${1:-}" = "--dpi" ]; then
  dpi="$2"
  shift 2
fi
folder="$(mktemp -d /tmp/zorbel-scaled.XXXXXX)"
xvfb_pid=""
wm_pid=""
finish() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$folder"
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 "${size}x24" ${dpi:+-dpi "$dpi"} -nolisten tcp -noreset +extension RANDR 3>"$folder/display" \
  >"$folder/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 "$(polls 100)"); do
  [ -s "$folder/display" ] && break
  sleep 0.05
done
[ -s "$folder/display" ] || { echo "scaled-display: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$folder/display")"
[ -n "$dpi" ] && echo "Xft.dpi: $dpi" | xrdb -merge
openbox --sm-disable >"$folder/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 "$(polls 100)"); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
export QT_SCALE_FACTOR="$ratio"
status=0
"$@" || status=$?
exit "$status"
