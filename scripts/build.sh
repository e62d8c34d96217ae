#!/usr/bin/env bash
# Configures and builds one build folder. Usage: scripts/build.sh DIR [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
jobs="${VELOMBAR_JOBS:-$(nproc 2>/dev/null || echo 2)}"
gen=(); if command -v ninja >/dev/null && [ ! -f "$dir/Makefile" ]; then gen=(-G Ninja); fi
cmake -S "$root" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$dir" -j"$jobs"
