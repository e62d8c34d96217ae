#!/usr/bin/env bash
# Fails, naming the lines, when a tracked C++ file is not as clang-format writes it
# (.clang-format). `clang-format -i FILE` puts a file right.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
