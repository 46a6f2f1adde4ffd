#!/bin/sh
# One battle frame, headless: the battle test of the fixture "bigbattle" (four heroes against a
# troop of eight slimes and bats on the grassland backdrop, a battle animation on the whole troop
# each turn, the status and command windows, and the keys of tests/fixtures/bigbattle/Keys.txt
# choosing attacks turn after turn), CPU milliseconds per frame after the battle has started,
# drawing every frame; the median over RUNS of the difference between a run of 400 and one of
# 1600 frames, so the start-up and the battle's opening are left out. Printed twice: with the battle music, and with a copy of the game that has none, which
# leaves out the synthesiser's share.
# usage: bench/battle-frame.sh [BUILD_DIR] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
replay="$build/tools/molven-replay"
game="$build/fixtures/bigbattle"
keys=$(cd "$(dirname "$0")/../tests/fixtures/bigbattle" && pwd)/Keys.txt
[ -x "$replay" ] && [ -d "$game" ] || { echo "no $replay or $game: build first" >&2; exit 2; }
quiet=$(mktemp -d)
trap 'rm -rf "$quiet"' EXIT
cp -R "$game/." "$quiet"
rm -f "$quiet/Music/Battle.mid"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cpu() { # GAME FRAMES
  "$replay" "$1" --fast --frames "$2" --input "$keys" --stats -- BattleTest "" Window 1 0 0 0 |
    sed -n 's/^cpu ms per frame //p'
}
frame() { # GAME
  for i in $(seq "$runs"); do
    short=$(cpu "$1" 400)
    long=$(cpu "$1" 1600)
    echo "$short $long" | awk '{ printf "%.4f\n", ($2 * 1600 - $1 * 400) / 1200 }'
  done | median
}
echo "battle frame: $(frame "$game") CPU ms per frame with its music, $(frame "$quiet") without (median of $runs)"
