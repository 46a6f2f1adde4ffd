#!/bin/sh
# Pictures shown again, headless: ten 64x64 pictures on an empty 20x15 field, shown once by a
# parallel script that then waits, or shown again by it every frame. CPU milliseconds per field
# frame, drawing every frame, the median over RUNS of the difference between a run of 400 and
# one of 1600 frames after New Game; the two games in turn, then the ratio of again to once.
# usage: bench/picture-show.sh [BUILD_DIR] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
replay="$build/tools/molven-replay"
tools="$build/tools"
game="$build/fixtures/crowd"
[ -x "$replay" ] && [ -d "$game" ] || { echo "no $replay or $game: build first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "220 RETURN tap" > "$work/keys"
cat > "$work/tree.json" <<'TREE'
{
  "kind": "maptree",
  "Nodes": [{"ID": 1, "Name": "Field"}],
  "TreeOrder": [1],
  "ActiveMapId": 1,
  "StartPosition": {"PartyMapId": 1, "PartyX": 10, "PartyY": 7}
}
TREE
# GAME, then the script's last line: a long wait, or none.
make_game() {
  mkdir "$work/$1"
  cp -R "$game/." "$work/$1"
  {
    printf 'chipset 1\nlegend\n  g 5000\n  . 10000\nlower\n'
    for y in $(seq 15); do echo "  gggggggggggggggggggg"; done
    printf 'upper\n'
    for y in $(seq 15); do echo "  ...................."; done
    printf 'event 1 0 0 Shower\n  page\n    trigger parallel\n    script\n'
    for i in $(seq 10); do
      echo "      11110 $i 0 $((32 * i)) 120 0 100 30 1 100 100 100 100 0 8 | Emblem"
    done
    [ -z "$2" ] || echo "      $2"
  } > "$work/$1.txt"
  "$tools/molven-maps" map "$work/$1.txt" "$work/$1.json"
  "$tools/molven-data" build "$work/$1.json" "$work/$1/Map0001.qmu" > /dev/null
  "$tools/molven-data" build "$work/tree.json" "$work/$1/MOLVEN.qmt" > /dev/null
}
make_game once "wait 30000"
make_game again ""
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
cpu() { # GAME FRAMES
  "$replay" "$1" --fast --frames "$2" --input "$work/keys" --stats -- TestPlay "" Window |
    sed -n 's/^cpu ms per frame //p'
}
for i in $(seq "$runs"); do
  for g in once again; do
    short=$(cpu "$work/$g" 400)
    long=$(cpu "$work/$g" 1600)
    echo "$short $long" | awk '{ printf "%.4f\n", ($2 * 1600 - $1 * 400) / 1200 }' >> "$work/ms-$g"
  done
done
once=$(median < "$work/ms-once")
again=$(median < "$work/ms-again")
echo "$once $again" | awk -v r="$runs" '{ printf "pictures: shown once %.4f, shown again every frame %.4f CPU ms per field frame, ratio %.2f (median of %d)\n", $1, $2, $2 / $1, r }'
