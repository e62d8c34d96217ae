#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo: velombar-sim plays every outside
# service on a free loopback port, a configuration sealed for this run points the app at it,
# and the app starts by Dhoby Ghaut. In a window where there is a display; otherwise a
# headless tour that writes a screenshot of each step. Options go to the app
# (./run.sh --help lists them).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/install-deps.sh"
build="${VELOMBAR_BUILD:-$root/build}"
"$root/scripts/build.sh" "$build" -DVELOMBAR_TESTS=OFF -DVELOMBAR_BENCH=OFF
app="$build/src/velombar"

for arg in "$@"; do
  case "$arg" in
    --help | -h | --version | -V) exec "$app" "$arg" ;;
  esac
done

# A fresh data text and account key for each run: they exist only in this run's memory. Not
# exported: each program gets only the secret it needs (the simulator its key, the app the
# data text), named on its own command.
VELOMBAR_APP_DATA_TEXT="$(od -An -N32 -tx1 /dev/urandom | tr -d ' \n')"
VELOMBAR_DEMO_ACCOUNT_KEY="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
export -n VELOMBAR_APP_DATA_TEXT VELOMBAR_DEMO_ACCOUNT_KEY

work="$(mktemp -d "${TMPDIR:-/tmp}/velombar-demo.XXXXXX")"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then headless=1; fi
# The tour moves the simulator's clock with its own, so it starts it stopped.
sim_args=(--port 0)
if [ "$headless" = 1 ]; then sim_args+=(--frozen-clock); fi
# The key reaches the simulator through its environment, never a command line.
VELOMBAR_SIM_ACCOUNT_KEY="$VELOMBAR_DEMO_ACCOUNT_KEY" \
  "$build/sim/velombar-sim" "${sim_args[@]}" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
sim=""
for _ in $(seq 1 100); do
  if read -r first <"$work/sim.out" 2>/dev/null && [[ "$first" =~ ^listening\ on\ ([0-9.]+:[0-9]+)$ ]]; then
    sim="http://${BASH_REMATCH[1]}"
    break
  fi
  if ! kill -0 "$sim_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ -z "$sim" ]; then
  echo "run.sh: velombar-sim did not start:" >&2
  cat "$work/sim.err" >&2
  exit 1
fi
# The configuration is sealed into this run's own copy of the install folder (hard links where
# the file system allows, so it costs next to nothing), never into the build's: two demos can
# run at once, each with its own key text.
install="$work/app"
cp -Rl "$build/app" "$install" 2>/dev/null || { rm -rf "$install"; cp -R "$build/app" "$install"; }
rm -f "$install/app_data"
VELOMBAR_APP_DATA_TEXT="$VELOMBAR_APP_DATA_TEXT" VELOMBAR_DEMO_ACCOUNT_KEY="$VELOMBAR_DEMO_ACCOUNT_KEY" \
  "$root/scripts/seal-demo-config.sh" "$build" "$sim" "$install/app_data" >/dev/null
echo "Services played by velombar-sim at $sim"

if [ "$headless" = 1 ]; then
  shots="$build/screenshots"
  mkdir -p "$shots"
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  echo "No display: the headless tour (scenarios/tour.txt) writes its screenshots to $shots"
  VELOMBAR_APP_DATA_TEXT="$VELOMBAR_APP_DATA_TEXT" \
    "$app" --headless --script "$root/scenarios/tour.txt" --out "$shots" \
    --sim-clock "$sim" --geocoder="$sim" --install-dir "$install" "$@"
  exit 0
fi
VELOMBAR_APP_DATA_TEXT="$VELOMBAR_APP_DATA_TEXT" "$app" --geocoder="$sim" --install-dir "$install" "$@"
