#!/usr/bin/env bash
# The test session cleans up after itself. It runs a start and stop of the
# program and exits with its command's status, or with 143 when it is sent
# SIGTERM while the program runs, also when its command left the window
# manager stopped (as a test that played it stalled and died would);
# afterwards no process names its runtime
# folder or its bus in its environment, nothing is mounted in that folder and
# the folder is gone. With the desktop portal installed the program's
# colour-scheme query brings up the portal and the document portal with its
# FUSE folder; without it the same must hold.
#   test_testsession.sh SESSION_SCRIPT PROGRAM
set -euo pipefail

# How many 50 ms polls make a ceiling of `$1` polls on the test time scale
# (tests/support/zortesttime.h) that CTest or the test session exports.
polls() {
  awk -v n="$1" -v s="${ZORBEL_TEST_TIME_SCALE:-1}" 'BEGIN { printf "%d", n * s + 0.999 }'
}

# Mount points at or under a folder.
mounts_under() {
  awk -v dir="$1" '$2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/mounts
}

# Inside the session: notes what the check afterwards looks for, starts the
# program in a home folder of its own and, once it is up, stops it by its pid
# ("stop"; "stall": and stops the window manager too), or leaves it running
# for the session to end ("hold", at most 30 s). Exits 3.
if [ "${1:-}" = --inside ]; then
  program="$2"
  work="$3"
  mode="$4"
  printf '%s\n%s\n' "$XDG_RUNTIME_DIR" "$DBUS_SESSION_BUS_ADDRESS" >"$work/session"
  home="$work/home"
  mkdir -p "$home"
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    QT_QPA_PLATFORM=xcb "$program" >"$work/program.out" 2>&1 &
  program_pid=$!
  started=""
  for _ in $(seq 1 "$(polls 400)"); do
    if grep -qsF '[Zorbel::startup] settings owner slots filled' "$home/data/Zorbel/zorbel.log"; then
      started=1
      break
    fi
    sleep 0.05
  done
  # The portal answers the program after its 500 ms wait; the document
  # portal mounts its folder a moment later. Wait for it, so that the
  # session ends with it mounted.
  if [ -n "$started" ] && [ -e /usr/share/dbus-1/services/org.freedesktop.portal.Documents.service ]; then
    for _ in $(seq 1 "$(polls 100)"); do
      [ -z "$(mounts_under "$XDG_RUNTIME_DIR")" ] || break
      sleep 0.05
    done
  fi
  mounts_under "$XDG_RUNTIME_DIR" >"$work/mounts"
  if [ -n "$started" ] && [ "$mode" = hold ]; then
    touch "$work/up"
    for _ in $(seq 1 "$(polls 600)"); do
      kill -0 "$program_pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" || true
  if [ "$mode" = stall ]; then
    kill -STOP "$ZORBEL_TEST_WM_PID"
  fi
  if [ -z "$started" ]; then
    echo "the program did not finish its start:" >&2
    cat "$work/program.out" >&2
    exit 1
  fi
  exit 3
fi

session_script="$1"
program="$2"
work_root="$(mktemp -d /tmp/zorbel-sessiontest.XXXXXX)"
trap 'rm -rf "$work_root"' EXIT
failures=0
fail() {
  echo "FAIL ($kind): $*" >&2
  failures=$((failures + 1))
}

# Runs one session; $1 "stop": the command ends by itself, "stall": the
# same with the window manager left stopped, "signal": the session script is
# sent SIGTERM while the program runs. Checks its status and what it left.
check_session() {
  kind="$1"
  local work="$work_root/$1" expected status=0
  mkdir "$work"
  # A session of its own, also when the test runs inside one.
  if [ "$kind" != signal ]; then
    expected=3
    timeout -k 5 "$(($(polls 1200) / 20))" env -u ZORBEL_IN_TEST_SESSION "$session_script" "$0" --inside "$program" \
      "$work" "$kind" || status=$?
    [ "$status" -ne 124 ] || fail "the session did not end"
  else
    expected=143
    env -u ZORBEL_IN_TEST_SESSION "$session_script" "$0" --inside "$program" "$work" hold &
    local session_pid=$!
    for _ in $(seq 1 "$(polls 600)"); do
      [ ! -e "$work/up" ] || break
      sleep 0.05
    done
    kill -TERM "$session_pid"
    wait "$session_pid" || status=$?
  fi

  [ "$status" -eq "$expected" ] || fail "the session exited with $status, not $expected"
  if [ ! -s "$work/session" ]; then
    fail "the command did not run inside the session"
    return
  fi
  local runtime bus left pids
  { read -r runtime; read -r bus; } <"$work/session"
  echo "$kind: inside the session, mounted in $runtime: $(tr '\n' ' ' <"$work/mounts")"

  left="$(mounts_under "$runtime")"
  [ -z "$left" ] || fail "still mounted: $left"
  [ ! -e "$runtime" ] || fail "the runtime folder $runtime is left"
  # A zombie's environment reads empty: only live processes are found.
  mapfile -t pids < <(grep -lsxzF -e "XDG_RUNTIME_DIR=$runtime" -e "DBUS_SESSION_BUS_ADDRESS=$bus" \
    /proc/[0-9]*/environ | cut -d/ -f3 || true)
  if [ "${#pids[@]}" -gt 0 ]; then
    fail "processes of the session are left:"
    ps -o pid=,ppid=,args= -p "$(IFS=,; echo "${pids[*]}")" >&2 || true
    kill "${pids[@]}" 2>/dev/null || true
    kill -CONT "${pids[@]}" 2>/dev/null || true
  fi
}

check_session stop
check_session stall
check_session signal
[ "$failures" -eq 0 ] || exit 1
echo "the sessions exited with their status and left no process, mount or folder"
