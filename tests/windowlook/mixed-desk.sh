#!/usr/bin/env bash
# Runs a command on a desk of two monitors of different pixel ratios: Xorg's
# dummy driver (scripts/xorg-dummy.sh) with DUMMY1 made a SIZE monitor at
# 0,0, primary, scaled by RATIO, and DUMMY0 1920x1080 at ratio 1 to its
# right, under openbox; Qt scales each by its own factor
# (QT_SCREEN_SCALE_FACTORS). Windows a test opens on the primary screen land
# on the scaled monitor (the pointer rests there), at the logical size of a 1280x800 screen for
# 2560x1600 at 2 and 1920x1200 at 1.5.
#   tests/windowlook/mixed-desk.sh 2560x1600 2 test_windowlook_x11 ...
set -euo pipefail

polls() {
  awk -v n="$1" -v s="${ZORBEL_TEST_TIME_SCALE:-1}" 'BEGIN { printf "%d", n * s + 0.999 }'
}

size="$1"
ratio="$2"
shift 2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
folder="$(mktemp -d /tmp/zorbel-mixed-desk.XXXXXX)"
xorg_pid=""
wm_pid=""
finish() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$folder"
}
trap finish EXIT
bash "$here/../../scripts/xorg-dummy.sh" "$folder/server" 3 3>"$folder/display" >"$folder/xorg.out" 2>&1 &
xorg_pid=$!
for _ in $(seq 1 "$(polls 200)"); do
  [ -s "$folder/display" ] && break
  sleep 0.05
done
[ -s "$folder/display" ] || { echo "mixed-desk: Xorg with the dummy driver did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$folder/display")"
width="${size%x*}"
height="${size#*x}"
# A mode of that size for DUMMY1 (the blanking only has to be plausible),
# named apart from the server's own modes.
mode="mixed-desk-$size"
xrandr --newmode "$mode" 300 "$width" $((width + 48)) $((width + 80)) $((width + 160)) \
  "$height" $((height + 3)) $((height + 9)) $((height + 40)) -hsync +vsync
xrandr --addmode DUMMY1 "$mode"
xrandr --fb "$((width + 1920))x$((height > 1080 ? height : 1080))" --output DUMMY1 --mode "$mode" --pos 0x0 --primary \
  --output DUMMY0 --pos "${width}x0"
for _ in $(seq 1 "$(polls 100)"); do
  xrandr --listmonitors | grep -q "DUMMY1 ${width}/[0-9]*x${height}/[0-9]*+0+0" && break
  sleep 0.05
done
# Windows that open under the pointer open on the scaled monitor too.
xdotool mousemove 100 100
openbox --sm-disable >"$folder/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 1 "$(polls 100)"); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
export QT_SCREEN_SCALE_FACTORS="DUMMY1=$ratio;DUMMY0=1"
status=0
"$@" || status=$?
exit "$status"
