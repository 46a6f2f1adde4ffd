#!/bin/sh
# Pictures shown again, headless: ten 64x64 pictures on an empty 20x15 field, shown once by a
# parallel script that then waits, or shown again by it every frame. CPU milliseconds per field
# frame, drawing every frame, the median over RUNS of the difference between a run of 400 and
# one of 2800 frames after New Game; the two games in turn, then the ratio of again to once.
# usage: bench/picture-show.sh [BUILD_DIR] [RUNS]
set -eu
. "$(dirname "$0")/field-games.sh"
# GAME, then the script's last line: a long wait, or none.
make_game() {
  {
    for i in $(seq 10); do
      echo "11110 $i 0 $((32 * i)) 120 0 100 30 1 100 100 100 100 0 8 | Emblem"
    done
    [ -z "$2" ] || echo "$2"
  } | parallel_game "$1" Shower
}
make_game once "wait 30000"
make_game again ""
field_frames once again
echo "$(field_ms once) $(field_ms again)" | awk -v r="$runs" '{ printf "pictures: shown once %.4f, shown again every frame %.4f CPU ms per field frame, ratio %.2f (median of %d)\n", $1, $2, $2 / $1, r }'
