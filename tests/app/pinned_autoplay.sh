#!/bin/sh
# Plays `--headless --autoplay --seed 3 --turns 30` with the real binary and compares its
# report, wall time aside, with the pinned line: a change of outcome fails here.
# Usage: pinned_autoplay.sh PLINKSTONE EXPECTED_FILE
set -eu
line="$("$1" --headless --autoplay --seed 3 --turns 30 | sed 's/,"wall_seconds":[^,}]*//')"
expected="$(cat "$2")"
if [ "$line" != "$expected" ]; then
  echo "autoplay line: $line" >&2
  echo "pinned:        $expected" >&2
  exit 1
fi
