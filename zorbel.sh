#!/usr/bin/env bash
# ./zorbel.sh        install dependencies, build (Release, build/), start Zorbel
# ./zorbel.sh test   install dependencies, build, run the whole test suite
# ./zorbel.sh package  install dependencies, build, make the Debian package
#                      (build/package/zorbel_VERSION_ARCH.deb)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${ZORBEL_BUILD_DIR:-$here/build}"
mode="${1:-run}"

"$here/scripts/install-deps.sh"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${ZORBEL_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"

case "$mode" in
  run)
    exec "$build/bin/Zorbel" "${@:2}"
    ;;
  test)
    export ZORBEL_TEST_ARTIFACTS="${ZORBEL_TEST_ARTIFACTS:-$build/test-artifacts}"
    mkdir -p "$ZORBEL_TEST_ARTIFACTS"
    cd "$build"
    # Named for the time scale, which counts the suite's own share of the cores.
    ZORBEL_TEST_JOBS="$("$here/scripts/test-jobs.sh")"
    export ZORBEL_TEST_JOBS
    # The run's output is kept (CTest's own log of the last run is not: a
    # test that runs CTest itself writes it again).
    mkdir -p "$build/Testing"
    set +e
    "$here/scripts/test-session.sh" ctest --output-on-failure -j "$ZORBEL_TEST_JOBS" "${@:2}" 2>&1 |
      tee "$build/Testing/last-run.log"
    status="${PIPESTATUS[0]}"
    set -e
    [ "$status" -eq 0 ] || "$here/scripts/test-failures.sh" "$build/Testing/last-run.log"
    exit "$status"
    ;;
  package)
    cpack --config "$build/CPackConfig.cmake" -B "$build/package"
    ls "$build/package"/*.deb
    ;;
  *)
    echo "usage: $0 [test|package]" >&2
    exit 2
    ;;
esac
