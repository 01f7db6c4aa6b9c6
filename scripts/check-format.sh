#!/usr/bin/env bash
# Fails when a C++ file differs from what .clang-format makes of it (clang-format 14, the
# version Debian bookworm ships; another version may format differently).
# "--fix" rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=clang-format-14
command -v "$tool" >/dev/null || { echo "check-format: $tool is missing (scripts/install-deps.sh --with-format)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi
"$tool" --dry-run --Werror "${files[@]}"
