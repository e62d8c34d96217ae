#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh"
build="${VELOMBAR_BUILD:-$root/build}"
"$root/scripts/build.sh" "$build" -DVELOMBAR_TESTS=OFF -DVELOMBAR_BENCH=OFF
exec "$build/src/velombar" "$@"
