#!/usr/bin/env bash
# Starts a built Zorbel once as a new user would, inside the test session,
# and waits for its welcome tour ("Welcome to Zorbel"): a build without the
# test suite (-DZORBEL_BUILD_TESTS=OFF) must be a whole program too. The
# picture of the screen goes to $ZORBEL_TEST_ARTIFACTS when that is set.
#   scripts/test-session.sh scripts/first-start-check.sh <build folder>
set -euo pipefail

build="$1"
program="$build/bin/Zorbel"
home="$(mktemp -d /tmp/zorbel-first-start.XXXXXX)"
pid=""
finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$home"
}
trap finish EXIT

mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb "$program" >"$home/output.log" 2>&1 &
pid=$!

# The tour opens a little after the start; a busy machine takes longer.
for _ in $(seq 1 600); do
  if xdotool search --onlyvisible --pid "$pid" --name '^Welcome to Zorbel$' >/dev/null 2>&1; then
    if [ -n "${ZORBEL_TEST_ARTIFACTS:-}" ]; then
      mkdir -p "$ZORBEL_TEST_ARTIFACTS"
      sleep 1
      # The screen as the X server holds it (GetImage of the root), as the
      # tests read it: xwd -root pieces it together window by window when a
      # window's visual or colormap is not the root's (a Qt program's windows
      # share one of their own), and leaves a window lying wholly inside
      # another of the same colormap black, or see-through under a compositor.
      ffmpeg -loglevel error -y -f x11grab -i "$DISPLAY" -frames:v 1 \
        "$ZORBEL_TEST_ARTIFACTS/first-start-without-tests.png" || true
    fi
    if grep -q "Cannot load library" "$home/output.log" "$home"/data/Zorbel/*.log 2>/dev/null; then
      grep -h "Cannot load library" "$home/output.log" "$home"/data/Zorbel/*.log >&2 || true
      exit 1
    fi
    echo "first start of $program: the welcome tour shows"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "first start of $program: the program ended" >&2
    cat "$home/output.log" >&2
    exit 1
  fi
  sleep 0.2
done
echo "first start of $program: no welcome tour within two minutes" >&2
tail -50 "$home/output.log" >&2
grep -h "Cannot load library\|tutorial" "$home"/data/Zorbel/*.log >&2 || true
exit 1
