#!/usr/bin/env bash
# Seals the demo service configuration: every service pointed at the local simulator.
#
#   VELOMBAR_APP_DATA_TEXT=... scripts/seal-demo-config.sh BUILD_DIR SIM_BASE_URL [OUT]
#
# SIM_BASE_URL is the simulator's address (http://127.0.0.1:PORT); OUT defaults to
# BUILD_DIR/app/app_data, the resource the app reads. The key text must be in
# VELOMBAR_APP_DATA_TEXT, the same variable the app's run reads it from, so the sealed file
# opens only in that run. The bus-arrival account key is VELOMBAR_DEMO_ACCOUNT_KEY when set
# (give the simulator the same with --account-key), else a fresh random one. Nothing secret
# is printed.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
build="$1"
base="$2"
out="${3:-$build/app/app_data}"
tool="$build/tools/seal-config/seal-config"

if [ -z "${VELOMBAR_APP_DATA_TEXT:-}" ]; then
  echo "seal-demo-config: set VELOMBAR_APP_DATA_TEXT first" >&2
  exit 2
fi
if ! [[ "$base" =~ ^https?://[A-Za-z0-9.-]+(:[0-9]+)?$ ]]; then
  echo "seal-demo-config: SIM_BASE_URL must look like http://127.0.0.1:PORT" >&2
  exit 2
fi
if [ ! -x "$tool" ]; then
  echo "seal-demo-config: $tool is not built" >&2
  exit 2
fi
key="${VELOMBAR_DEMO_ACCOUNT_KEY:-$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')}"
if ! [[ "$key" =~ ^[A-Za-z0-9+/=_.-]+$ ]]; then
  echo "seal-demo-config: VELOMBAR_DEMO_ACCOUNT_KEY may hold letters, digits and +/=_.- only" >&2
  exit 2
fi

printf '{"DATA_MALL": {"method": "GET", "baseUrl": "%s",
  "headers": [["AccountKey", "%s"], ["accept", "application/json"]]},
 "NOWCAST": {"method": "GET", "url": "%s/nowcast", "headers": []},
 "GMAPS": "%s/staticmap?center=",
 "MAPS_API": "%s", "MAPS_SERVER": "%s"}\n' "$base" "$key" "$base" "$base" "$base" "$base" |
  "$tool" --out "$out" -
