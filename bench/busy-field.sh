#!/bin/sh
# The field at its busiest (the fixture "busy": water and terrain autotiles over the whole view,
# both layers, a hundred walking people, rain, twenty pictures, two of them turning, and a
# message), headless: CPU milliseconds per frame while it runs, the median over RUNS of 1200
# frames each after New Game. Drawing every frame, as a display that keeps up does.
# usage: bench/busy-field.sh [BUILD_DIR] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
replay="$build/tools/molven-replay"
game="$build/fixtures/busy"
[ -x "$replay" ] && [ -d "$game" ] || { echo "no $replay or $game: build first" >&2; exit 2; }
keys=$(mktemp)
trap 'rm -f "$keys"' EXIT
echo "220 RETURN tap" > "$keys"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The title's frames are cheap; the difference of two runs leaves the field's alone.
cpu() {
  "$replay" "$game" --fast --frames "$1" --input "$keys" --stats -- TestPlay "" Window |
    sed -n 's/^cpu ms per frame //p'
}
field=$(for i in $(seq "$runs"); do
  short=$(cpu 400)
  long=$(cpu 1600)
  echo "$short $long" | awk '{ printf "%.4f\n", ($2 * 1600 - $1 * 400) / 1200 }'
done | median)
echo "busy field: $field CPU ms per frame (median of $runs)"
