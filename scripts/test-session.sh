#!/usr/bin/env bash
# Runs a command inside the test session: a private D-Bus session bus, an
# Xvfb display (1280x800x24, or ZORBEL_TEST_SCREEN=WxHxD) with openbox (or
# xfwm4 or marco, see below), a private
# XDG_RUNTIME_DIR and HOME and a PulseAudio server whose default sink is a null sink ("test_null").
# Exits with the command's status, having stopped every process that the
# session or its bus started and unmounted what was mounted in its runtime
# folder, also when it is interrupted.
#   scripts/test-session.sh ctest -L x11
set -euo pipefail

# One time scale for every wait of the session and of the tests in it
# (tests/support/zortesttime.h), measured once before the session loads the machine.
ZORBEL_TEST_TIME_SCALE="$("$(dirname "$0")/test-time-scale.sh")"
export ZORBEL_TEST_TIME_SCALE

# The runtime folder exists before the session bus starts, so the bus and
# the accessibility bus it launches keep their sockets in it, not in $HOME.
if [ -z "${ZORBEL_IN_TEST_SESSION:-}" ]; then
  runtime="$(mktemp -d /tmp/zorbel-runtime.XXXXXX)"
  chmod 700 "$runtime"
  # A home of the session's own: what the tests and the programs they start
  # keep under $HOME (QtTest's ~/.qttest, caches, settings) stays inside the
  # session and goes with it, and two sessions at once never share it (a
  # host's XDG folders, which may name the real home, are not passed on).
  mkdir -m 700 "$runtime/home"
  # Every process of the session carries the marker in its environment, the
  # services its bus starts too. Those re-parent to init when the bus goes
  # (the desktop portal, the document portal and its fusermount3, the
  # keyring, the accessibility bus), so they are found by the marker, not by
  # parentage. This shell itself does not carry it.
  marker="ZORBEL_IN_TEST_SESSION=$runtime"
  session_pids() {
    grep -lsxzF "$marker" /proc/[0-9]*/environ | cut -d/ -f3 || true
  }
  # Asks the session's processes to end, then kills those left after two seconds.
  stop_session_processes() {
    local signal pids
    for signal in TERM KILL; do
      mapfile -t pids < <(session_pids)
      [ "${#pids[@]}" -gt 0 ] || return 0
      kill -s "$signal" "${pids[@]}" 2>/dev/null
      for _ in $(seq 1 40); do
        [ -n "$(session_pids)" ] || return 0
        sleep 0.05
      done
    done
    echo "test-session: processes outlived the session: $(session_pids | tr '\n' ' ')" >&2
  }
  # The document portal mounts a FUSE folder in the runtime folder; whatever
  # is still mounted there goes, deepest first, before the folder is removed.
  unmount_runtime() {
    local mount
    awk -v dir="$runtime" '$2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/mounts | sort -r |
      while read -r mount; do
        fusermount3 -uz "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null ||
          echo "test-session: could not unmount $mount" >&2
      done
  }
  # Runs on every way out, signals included; the script exits with the
  # command's status whatever the cleanup meets.
  status=0
  finish() {
    trap '' HUP INT TERM
    set +e
    stop_session_processes
    unmount_runtime
    rm -rf "$runtime" || echo "test-session: could not remove $runtime" >&2
    exit "$status"
  }
  trap finish EXIT
  trap 'status=129; exit' HUP
  trap 'status=130; exit' INT
  trap 'status=143; exit' TERM
  # This shell waits for the session in the background, so that a signal
  # is handled at once, not when the command ends. A background command
  # would ignore SIGINT and read /dev/null; the session gets both back.
  ZORBEL_IN_TEST_SESSION="$runtime" XDG_RUNTIME_DIR="$runtime" HOME="$runtime/home" \
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME --default-signal=INT,QUIT \
    dbus-run-session -- "$0" "$@" <&0 &
  wait "$!" || status=$?
  exit "$status"
fi
runtime="$ZORBEL_IN_TEST_SESSION"
# The session's own waits poll every 50 ms up to 5 s on that scale.
polls="$(awk -v s="$ZORBEL_TEST_TIME_SCALE" 'BEGIN { printf "%d", 100 * s + 0.999 }')"

# Nothing a test starts may reach the deployment's web services: every
# service address points at a closed local port unless a test sets its own.
for service in STAT_CN STAT_INTL API_CN API_INTL UPDATE OCR_MIRROR_CN OCR_MIRROR_CDN OCR_MIRROR_INTL \
    BAIDU_TRANSLATE YOUDAO_TRANSLATE; do
  var="ZORBEL_${service}_URL"
  [ -n "${!var:-}" ] || export "$var=http://127.0.0.1:9"
done

# The X server picks a free display and writes its number to the pipe:
# Xvfb, or with ZORBEL_TEST_XSERVER=xorg-dummy an Xorg with two real RandR
# outputs of different sizes (see scripts/xorg-dummy.sh).
display_file="$runtime/display"
case "${ZORBEL_TEST_XSERVER:-xvfb}" in
  xvfb)
    Xvfb -displayfd 3 -screen 0 "${ZORBEL_TEST_SCREEN:-1280x800x24}" -nolisten tcp -noreset +extension RANDR 3>"$display_file" \
      >"$runtime/xvfb.log" 2>&1 & ;;
  xorg-dummy)
    "$(dirname "$0")/xorg-dummy.sh" "$runtime" 3 3>"$display_file" >"$runtime/xvfb.log" 2>&1 & ;;
  *)
    echo "test-session: unknown ZORBEL_TEST_XSERVER=$ZORBEL_TEST_XSERVER (xvfb or xorg-dummy)" >&2
    exit 2 ;;
esac
xvfb_pid=$!
wm_pid=""
pulse_pid=""
# The desk's own programs beside the window manager (ZORBEL_TEST_WM=xfce).
desk_pids=()
# A test may leave a process of the session stopped (a window manager it
# played stalled, and then it died): a stopped process takes SIGTERM only
# once it runs again, so each SIGTERM comes with SIGCONT.
end_process() {
  kill "$1" 2>/dev/null || return 1
  kill -CONT "$1" 2>/dev/null || true
}
# An X server may take SIGTERM as it goes into its wait and sleep on with
# its end asked for: the signal goes again every 200 ms until it has ended
# (a zombie, or gone), and SIGKILL after the session's polls.
stop_x_server() {
  local i state
  for ((i = 0; i < polls; i++)); do
    if ((i % 4 == 0)); then
      end_process "$xvfb_pid" || return 0
    fi
    sleep 0.05
    state="$(cut -d' ' -f3 "/proc/$xvfb_pid/stat" 2>/dev/null || echo gone)"
    if [ "$state" = Z ] || [ "$state" = gone ]; then
      return 0
    fi
  done
  kill -KILL "$xvfb_pid" 2>/dev/null || true
}
cleanup() {
  [ -n "$pulse_pid" ] && end_process "$pulse_pid" || true
  local pid
  for pid in "${desk_pids[@]}"; do end_process "$pid" || true; done
  [ -n "$wm_pid" ] && end_process "$wm_pid" || true
  stop_x_server
  wait 2>/dev/null || true
}
trap cleanup EXIT

for _ in $(seq 1 "$polls"); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
if [ ! -s "$display_file" ]; then
  echo "test-session: the X server did not start" >&2
  cat "$runtime/xvfb.log" >&2 || true
  exit 1
fi
export DISPLAY=":$(head -n1 "$display_file")"

# The window manager: openbox, or xfwm4 with its compositor when
# ZORBEL_TEST_WM=xfwm4 (ZORBEL_TEST_FOCUS_STEALING=prevent turns on its
# focus-stealing prevention), marco with its compositor when
# ZORBEL_TEST_WM=marco, a whole XFCE desk with ZORBEL_TEST_WM=xfce (xfwm4
# and its compositor, xfsettingsd, xfce4-panel with its status tray), or
# none at all with ZORBEL_TEST_WM=none. Its settings daemon keeps them in
# the runtime folder.
# A window manager alone is no desk: the names of the desk the session was
# started from (which would give Qt that desk's platform theme) do not
# reach it; the XFCE and MATE sessions below name their own.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION
case "${ZORBEL_TEST_WM:-openbox}" in
  none)
    ;;
  openbox)
    openbox --sm-disable >"$runtime/wm.log" 2>&1 &
    ;;
  xfwm4)
    dbus-update-activation-environment XDG_CONFIG_HOME="$runtime/config" >/dev/null 2>&1
    prevent=false
    [ "${ZORBEL_TEST_FOCUS_STEALING:-}" = prevent ] && prevent=true
    XDG_CONFIG_HOME="$runtime/config" xfconf-query -c xfwm4 -p /general/prevent_focus_stealing -n -t bool -s "$prevent"
    XDG_CONFIG_HOME="$runtime/config" xfwm4 --compositor=on --vblank=off --sm-client-disable >"$runtime/wm.log" 2>&1 &
    ;;
  xfce)
    # The XFCE desk around xfwm4 as its session starts it: the settings
    # daemon and the panel with its status tray, where the program's tray
    # icon docks. Their settings, caches and data stay in the runtime folder.
    xfce_env=(XDG_CONFIG_HOME="$runtime/config" XDG_CACHE_HOME="$runtime/cache" XDG_DATA_HOME="$runtime/data")
    # The desk's names as the login and xfce4-session give them to every
    # program of the session: with them Qt takes GTK's theme and file
    # dialogs where qt5-gtk-platformtheme is installed.
    export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_DESKTOP=xfce DESKTOP_SESSION=xfce
    dbus-update-activation-environment "${xfce_env[@]}" XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION \
      >/dev/null 2>&1
    mkdir -p "$runtime/config/xfce4/xfconf/xfce-perchannel-xml"
    cp "$(dirname "$0")/xfce4-panel.xml" "$runtime/config/xfce4/xfconf/xfce-perchannel-xml/"
    prevent=false
    [ "${ZORBEL_TEST_FOCUS_STEALING:-}" = prevent ] && prevent=true
    env "${xfce_env[@]}" xfconf-query -c xfwm4 -p /general/prevent_focus_stealing -n -t bool -s "$prevent"
    env "${xfce_env[@]}" xfwm4 --compositor=on --vblank=off --sm-client-disable >"$runtime/wm.log" 2>&1 &
    wm_pid=$!
    env "${xfce_env[@]}" xfsettingsd --sm-client-disable >"$runtime/xfsettingsd.log" 2>&1 &
    desk_pids+=("$!")
    env "${xfce_env[@]}" xfce4-panel --sm-client-disable >"$runtime/panel.log" 2>&1 &
    desk_pids+=("$!")
    ;;
  marco)
    # Its settings from the memory backend: a session of its own, its
    # compositor on as MATE starts it, and the desk's names as the login
    # and mate-session give them (GTK's theme and file dialogs for Qt, as
    # for XFCE).
    export XDG_CURRENT_DESKTOP=MATE XDG_SESSION_DESKTOP=mate DESKTOP_SESSION=mate
    dbus-update-activation-environment XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION >/dev/null 2>&1
    GSETTINGS_BACKEND=memory marco --sm-disable --composite >"$runtime/wm.log" 2>&1 &
    ;;
  *)
    echo "test-session: unknown window manager ZORBEL_TEST_WM=$ZORBEL_TEST_WM" >&2
    exit 2
    ;;
esac
[ "${ZORBEL_TEST_WM:-openbox}" = none ] || [ -n "$wm_pid" ] || wm_pid=$!
export ZORBEL_TEST_WM="${ZORBEL_TEST_WM:-openbox}"
# Tests that play a stalled window manager stop and continue it by this id.
export ZORBEL_TEST_WM_PID="$wm_pid"
# Whether a client owns the X selection named by $1.
selection_owned() {
  python3 -c 'import ctypes as c, sys; x = c.CDLL("libX11.so.6")
x.XOpenDisplay.restype = c.c_void_p; x.XInternAtom.argtypes = [c.c_void_p, c.c_char_p, c.c_int]
x.XInternAtom.restype = x.XGetSelectionOwner.restype = c.c_ulong; x.XGetSelectionOwner.argtypes = [c.c_void_p, c.c_ulong]
d = x.XOpenDisplay(None); exit(0 if x.XGetSelectionOwner(d, x.XInternAtom(d, sys.argv[1].encode(), 0)) else 1)' "$1"
}
# Wait until the window manager owns the screen before any test maps
# windows; for the compositing ones until the
# compositor owns the compositing selection, and for the XFCE desk once the
# panel's status tray owns the system tray.
wm_ready() {
  [ "$ZORBEL_TEST_WM" != none ] || return 0
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || return 1
  [ "$ZORBEL_TEST_WM" = openbox ] || selection_owned _NET_WM_CM_S0 || return 1
  [ "$ZORBEL_TEST_WM" != xfce ] || selection_owned _NET_SYSTEM_TRAY_S0
}
for _ in $(seq 1 "$polls"); do
  wm_ready && break
  sleep 0.05
done

# Sound goes to a null sink, so tests can record what was played from its
# monitor. Without PulseAudio installed the session runs without sound.
if command -v pulseaudio >/dev/null 2>&1; then
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -L module-native-protocol-unix -L "module-null-sink sink_name=test_null" -L module-always-sink \
    >"$runtime/pulseaudio.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 1 "$polls"); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  pactl set-default-sink test_null >/dev/null 2>&1 || true
fi

"$@"
