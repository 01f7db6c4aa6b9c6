#!/bin/sh
# A match played to turn 10 and then on to turn 20 by a second run on the same data folder
# prints the same autoplay line, apart from times, as one run to turn 20 on a fresh folder;
# --new-match on a folder with a kept match plays a new match instead.
#   resumed_run_test.sh BINARY WORK_DIR
set -u
bin=$1
work=$2
strip_times() { sed -E 's/,"(frames|sim_seconds|wall_seconds)":[0-9.]+//g'; }
compared=0
for seed in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do
    rm -rf "$work/a" "$work/b" "$work/c"
    first=$("$bin" --headless --autoplay --turns 10 --seed "$seed" --data-dir "$work/a") || exit 1
    # A match lost before turn 10 leaves nothing to resume: try the next seed.
    case "$first" in *'"score":11,'*) ;; *) continue ;; esac
    cp -r "$work/a" "$work/c"
    resumed=$("$bin" --headless --autoplay --turns 20 --seed "$seed" --data-dir "$work/a" | strip_times)
    fresh=$("$bin" --headless --autoplay --turns 20 --seed "$seed" --data-dir "$work/b" | strip_times)
    if [ "$resumed" != "$fresh" ]; then
        echo "seed $seed: resumed and uninterrupted matches differ"
        echo "  resumed: $resumed"
        echo "  fresh:   $fresh"
        exit 1
    fi
    # The kept match of $work/c is ignored: five turns of a new match, as on a fresh folder.
    strip_coins() { strip_times | sed -E 's/,"coins":[0-9]+//'; }
    renewed=$("$bin" --headless --autoplay --new-match --turns 5 --seed "$seed" --data-dir "$work/c" | strip_coins)
    rm -rf "$work/b"
    new=$("$bin" --headless --autoplay --turns 5 --seed "$seed" --data-dir "$work/b" | strip_coins)
    if [ "$renewed" != "$new" ]; then
        echo "seed $seed: --new-match did not start a new match"
        echo "  with a kept match: $renewed"
        echo "  fresh folder:      $new"
        exit 1
    fi
    compared=$((compared + 1))
    [ "$compared" -ge 3 ] && { echo "3 seeds compared, last: $resumed"; exit 0; }
done
echo "only $compared seeds got past turn 10"
exit 1
