#!/bin/sh
# Many events standing on one tile, headless: a 20x15 field in a ring of water whose tile (0, 7)
# holds N events on the layer below the hero (the kind a game stacks in a corner to run its
# switches), and three walkers beside it whose routes step onto that tile again and again; the
# water refuses each step after every event on the tile has been looked at, so each walker looks
# at all N every frame. N = 300 and 3,000. CPU milliseconds per field frame, drawing every
# frame, the median over RUNS of the difference between a run of 400 and one of 2800 frames
# after New Game; then their ratio.
# usage: bench/stacked-events.sh [BUILD_DIR] [RUNS]
set -eu
. "$(dirname "$0")/field-games.sh"
stacked_map() { # N
  printf 'chipset 1\nlegend\n  w 1005\n  g 5000\n  . 10000\nlower\n'
  for y in $(seq 0 14); do
    case $y in 0 | 14) echo "  wwwwwwwwwwwwwwwwwwww" ;; *) echo "  wggggggggggggggggggw" ;; esac
  done
  printf 'upper\n'
  for y in $(seq 15); do echo "  ...................."; done
  awk -v n="$1" 'BEGIN {
    for (id = 1; id <= n; ++id) printf "event %d 0 7 Keeper%d\n  page\n    layer below\n", id, id
    # Left, down-left and up-left onto the tile of the stack.
    split("1 7 3|1 6 6|1 8 7", walkers, "|")
    for (k = 1; k <= 3; ++k) {
      split(walkers[k], w, " ")
      printf "event %d %d %d Walker%d\n  page\n    sprite People %d\n    move route\n", n + k, w[1], w[2], k, k
      printf "    layer same\n    route repeat %d\n", w[3]
    }
  }'
}
for n in 300 3000; do
  stacked_map "$n" > "$work/$n.txt"
  field_game "$n" crowd "$work/$n.txt" 10 7
done
field_frames 300 3000
echo "$(field_ms 300) $(field_ms 3000)" | awk -v r="$runs" '{ printf "stacked events: 300 on a tile %.4f, 3000 on a tile %.4f CPU ms per field frame, ratio %.1f (median of %d)\n", $1, $2, $2 / $1, r }'
