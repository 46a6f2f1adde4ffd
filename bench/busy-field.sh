#!/bin/sh
# The field at its busiest (the fixture "busy": water and terrain autotiles over the whole view,
# both layers, a hundred people, rain, twenty pictures, two of them turning, and a message),
# headless: CPU milliseconds per frame while it runs, the median over RUNS of the difference
# between a run of 400 and one of 1600 frames after New Game. Drawing every frame, as a display
# that keeps up does. The fixture's people stand while its crier's message waits; here the crier
# first lets events move during messages, so the crowd walks. Measured twice, in turn: walking,
# and walking while a screen tint of a minute is under way (every sprite's colours change every
# frame).
# usage: bench/busy-field.sh [BUILD_DIR] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
replay="$build/tools/molven-replay"
tools="$build/tools"
game="$build/fixtures/busy"
[ -x "$replay" ] && [ -d "$game" ] || { echo "no $replay or $game: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "220 RETURN tap" > "$work/keys"
# GAME, then the lines the crier's script starts with (\n between them).
make_game() {
  mkdir "$work/$1"
  cp -R "$game/." "$work/$1"
  sed "s/^      11070 1 2\$/$2\\n      11070 1 2/" "$here/../tests/fixtures/busy/Market.txt" > "$work/$1.txt"
  "$tools/molven-maps" map "$work/$1.txt" "$work/$1.json"
  "$tools/molven-data" build "$work/$1.json" "$work/$1/Map0001.qmu" > /dev/null
}
make_game walking "      10120 0 2 1 1"
make_game tinting "      10120 0 2 1 1\\n      11030 40 60 160 60 600 0"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The title's frames are cheap; the difference of two runs leaves the field's alone.
cpu() { # GAME FRAMES
  "$replay" "$1" --fast --frames "$2" --input "$work/keys" --stats -- TestPlay "" Window |
    sed -n 's/^cpu ms per frame //p'
}
for i in $(seq "$runs"); do
  for g in walking tinting; do
    short=$(cpu "$work/$g" 400)
    long=$(cpu "$work/$g" 1600)
    echo "$short $long" | awk '{ printf "%.4f\n", ($2 * 1600 - $1 * 400) / 1200 }' >> "$work/ms-$g"
  done
done
echo "busy field: $(median < "$work/ms-walking") CPU ms per frame walking," \
  "$(median < "$work/ms-tinting") with a screen tint under way (median of $runs)"
