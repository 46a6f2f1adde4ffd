#!/bin/sh
# One battle frame, headless: the battle test of the fixture "battle" (a slime and a bat on the
# grassland backdrop, two heroes, the party command window and the status window), CPU
# milliseconds per frame after the battle has started, drawing every frame; the median over
# RUNS of the difference between a run of 400 and one of 1600 frames, so the start-up and the
# battle's opening are left out.
# usage: bench/battle-frame.sh [BUILD_DIR] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
replay="$build/tools/molven-replay"
game="$build/fixtures/battle"
[ -x "$replay" ] && [ -d "$game" ] || { echo "no $replay or $game: build first" >&2; exit 2; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cpu() {
  "$replay" "$game" --fast --frames "$1" --stats -- BattleTest "" Window 2 0 0 0 |
    sed -n 's/^cpu ms per frame //p'
}
frame=$(for i in $(seq "$runs"); do
  short=$(cpu 400)
  long=$(cpu 1600)
  echo "$short $long" | awk '{ printf "%.4f\n", ($2 * 1600 - $1 * 400) / 1200 }'
done | median)
echo "battle frame: $frame CPU ms per frame (median of $runs)"
