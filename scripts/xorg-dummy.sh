#!/usr/bin/env bash
# Becomes an Xorg server with the dummy video driver and two real RandR
# outputs of different sizes, as a desk of a landscape and a portrait monitor:
#   DUMMY0  1920x1080 at 0,0, primary
#   DUMMY1  1080x1920 at 1920,0
# on a 3000x1920 root, for tests of monitors with different pixel ratios
# (QT_SCREEN_SCALE_FACTORS="DUMMY0=1;DUMMY1=2"). The outputs are set up by
# the configuration alone (per-output Monitor sections), so the server is
# ready once it has written its display number. `xrandr --fb WxH --output
# DUMMYn --pos XxY` rearranges the desk later (ZorPrivateXorgDummy::arrange).
#   scripts/xorg-dummy.sh FOLDER FD
# FOLDER gets the configuration and the server's log; the display number
# (without the colon) is written to the open file descriptor FD, as
# -displayfd does. The script execs the server: stop it by this pid.
# Xorg runs as root here (as the tests do); it needs xserver-xorg-core and
# xserver-xorg-video-dummy.
set -euo pipefail

if [ "$#" -ne 2 ]; then
  echo "usage: $0 FOLDER FD" >&2
  exit 2
fi
folder="$1"
fd="$2"
if ! command -v Xorg >/dev/null 2>&1 || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  echo "xorg-dummy: Xorg or its dummy video driver is missing (scripts/install-deps.sh installs them)" >&2
  exit 1
fi
mkdir -p "$folder/xorg.conf.d"
config="$folder/xorg-dummy.conf"
# No input devices are probed (there are none to drive); XTest's virtual
# core devices remain. The virtual size holds both outputs side by side.
cat >"$config" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "AutoBindGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
  Option "Monitor-DUMMY0" "landscape"
  Option "Monitor-DUMMY1" "portrait"
EndSection
Section "Monitor"
  Identifier "landscape"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Option "PreferredMode" "1920x1080"
  Option "Position" "0 0"
  Option "Primary" "true"
  Option "Enable" "true"
EndSection
Section "Monitor"
  Identifier "portrait"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1080x1920" 148.50 1080 1168 1212 1360 1920 1924 1929 1965 +hsync +vsync
  Option "PreferredMode" "1080x1920"
  Option "Position" "1920 0"
  Option "Enable" "true"
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "landscape"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3000 1920
  EndSubSection
EndSection
EOF
exec Xorg -displayfd "$fd" -config "$config" -configdir "$folder/xorg.conf.d" -logfile "$folder/xorg-dummy.log" \
  -noreset -nolisten tcp +extension RANDR
