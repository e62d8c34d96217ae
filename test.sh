#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer (the
# benchmarks too, so that they keep compiling), and runs every test headless (under Xvfb where
# the web view tests need an X server) with leak detection on.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh"
build="${VELOMBAR_TEST_BUILD:-$root/build-test}"
# -O1 with line tables only: what the sanitizers recommend, and it builds in about half the
# time of -O2 -g.
"$root/scripts/build.sh" "$build" -DVELOMBAR_SANITIZE=ON -DVELOMBAR_BENCH=ON -DVELOMBAR_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
# VELOMBAR_BUILD_ONLY=1 stops here: CI builds first, then runs other checks beside the tests.
if [ "${VELOMBAR_BUILD_ONLY:-}" = 1 ]; then
  exit 0
fi
# The web engine is opened with dlopen; the leak check's tracking of the dynamic TLS such
# libraries use reads glibc's internals wrongly and crashes the check, so it is left off.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
# Leaks are reported for our code only: tests/lsan.supp names the system libraries (GTK,
# WebKit, fontconfig, Mesa, ...) whose allocations live as long as the process.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER=dummy
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1
cd "$build"
# VELOMBAR_JOBS caps the tests running at once as it caps the build's jobs; a -j given after
# it still wins, as ctest takes the last one.
jobs="${VELOMBAR_JOBS:-$(nproc)}"
# A test that hangs fails after two minutes instead of stalling the whole run.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 120 -j"$jobs" "$@"
fi
exec ctest --output-on-failure --timeout 120 -j"$jobs" "$@"
