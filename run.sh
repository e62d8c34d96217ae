#!/usr/bin/env bash
# Installs what is missing, builds, and runs the app: in a window where there is a display,
# otherwise headless, writing a screenshot of the first screen. Options go to the app
# (./run.sh --help lists them).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh"
build="${VELOMBAR_BUILD:-$root/build}"
"$root/scripts/build.sh" "$build" -DVELOMBAR_TESTS=OFF -DVELOMBAR_BENCH=OFF
app="$build/src/velombar"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$#" -eq 0 ]; then
  shots="$build/screenshots"
  mkdir -p "$shots"
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  "$app" --headless --frames 2 --screenshot "$shots/startup.png"
  "$app" --headless --frames 90 --screenshot "$shots/first-screen.png"
  echo "No display: ran headless and wrote $shots/startup.png and $shots/first-screen.png"
  exit 0
fi
exec "$app" "$@"
