#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer) and runs each one for a while on its seeds.
#
#   fuzz/run.sh [SECONDS_PER_TARGET] [TARGET ...]     (default 20 s, every target)
#   fuzz/run.sh --build                                (only build them)
#
# The build goes to build-fuzz/ (VELOMBAR_FUZZ_BUILD overrides it). Seeds come from
# tests/data (fuzz/seeds.txt says which folder feeds which target); what a run adds to the
# corpus stays in build-fuzz/corpus/<target>/ for the next run. A crash, leak, timeout or
# sanitizer report leaves its input in build-fuzz/findings/<target>/ and fails the script.
# One line per target gives its executions and findings.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELOMBAR_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${1:-20}"
shift || true

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed" >&2
  exit 2
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" "${generator[@]}" >/dev/null
fi
# Quiet when it builds; the end of the log when it does not.
if ! cmake --build "$build" -j"${VELOMBAR_JOBS:-2}" >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "fuzz: the build failed (whole log: $build/build.log)" >&2
  exit 1
fi

if [ "$seconds" = --build ]; then
  exit 0
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^\([a-z_]*\) .*/\1/p' "$root/fuzz/seeds.txt")
fi

# Each target runs on one core; a few run at once (VELOMBAR_FUZZ_JOBS, by default two, or one
# on a single core), which halves the time on CI's two cores.
jobs="${VELOMBAR_FUZZ_JOBS:-$(( $(nproc 2>/dev/null || echo 1) >= 2 ? 2 : 1 ))}"
run_target() {
  local target="$1" corpus="$build/corpus/$1" findings="$build/findings/$1" folder status=0
  local seeds=()
  mkdir -p "$corpus" "$findings"
  for folder in $(sed -n "s/^$target //p" "$root/fuzz/seeds.txt"); do
    [ -d "$root/$folder" ] && seeds+=("$root/$folder")
  done
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" "$build/${target}_fuzz" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" \
    >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
  log="$build/$target.log"
  findings="$build/findings/$target"
  status="$(cat "$build/$target.status" 2>/dev/null || echo 1)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  found="$(find "$findings" -type f | wc -l)"
  printf 'fuzz: %-18s %12s executions, %s findings\n' "$target" "${runs:-?}" "$found"
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    tail -40 "$log" >&2
  fi
done
exit "$failed"
