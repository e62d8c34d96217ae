#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: the bugprone and performance checks and the core guidelines'
# ownership check) over every C++ source the build compiles outside the tests: src/,
# platform/, sim/, tools/, bench/ and fuzz/ with the headers they include. Any finding fails.
# It reads the build's compile_commands.json, so it runs after a build (./test.sh makes
# build-test/); VELOMBAR_TIDY_BUILD names another build folder, VELOMBAR_JOBS caps the jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELOMBAR_TIDY_BUILD:-$root/build-test}"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; build first (./test.sh)" >&2
  exit 2
fi
tidy="$(command -v clang-tidy || command -v clang-tidy-14)"
runner="$(command -v run-clang-tidy || command -v run-clang-tidy-14)"
jobs="${VELOMBAR_JOBS:-$(nproc)}"
# The files are the build's own, so generated headers (the importer's schema) are there.
# The runtime layer, the app, the tools and the simulator are compiled in unity batches: each
# batch is read once, and the sources it includes are checked as its headers are.
# Every finding is an error (.clang-tidy), so the runner fails on the first one.
sources="^$root/(src|platform|sim|tools|bench|fuzz)/.*\\.cpp\$"
batches="^$build/(src|platform|sim|tools)/.*/Unity/unity_[0-9]+_cxx\\.cxx\$"
# A batch is nothing but includes of .cpp files, which the suspicious-include check is there
# to find; it is left out for the batches alone.
run() {
  "$runner" -quiet -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" \
    -header-filter "^$root/(src|platform|sim|tools|bench|fuzz)/" "$@"
}
if ! { run "$sources" && run -checks=-bugprone-suspicious-include "$batches"; } \
  >"$build/tidy.log" 2>&1; then
  grep -E '(warning|error): ' "$build/tidy.log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u ||
    tail -20 "$build/tidy.log"
  echo "tidy: findings (whole log: $build/tidy.log)" >&2
  exit 1
fi
echo "tidy: no findings"
