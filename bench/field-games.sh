# Sourced by the field benchmarks: copies of a fixture game with a map of their own, and the CPU
# milliseconds a field frame costs in them, drawing every frame. A benchmark that has not set
# work (a scratch folder) gets build from its first argument (the build folder, "build" by
# default), runs from its second (5 by default) and a scratch folder removed when it exits.
if [ -z "${work:-}" ]; then
  build=$(cd "${1:-build}" && pwd)
  runs=${2:-5}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
replay="$build/tools/molven-replay"
tools="$build/tools"
sources=$(cd "$(dirname "$0")/../tests/fixtures" && pwd)
[ -x "$replay" ] || { echo "no $replay: build first" >&2; exit 2; }
echo "220 RETURN tap" > "$work/keys"

# field_game NAME FIXTURE MAP_SOURCE [START_X START_Y]: $work/NAME, a copy of the built fixture
# game whose first map is built from the source, the player starting on it at the tile given.
field_game() {
  [ -d "$build/fixtures/$2" ] || { echo "no fixture $2 in $build/fixtures: build first" >&2; exit 2; }
  mkdir "$work/$1"
  cp -R "$build/fixtures/$2/." "$work/$1"
  "$tools/molven-maps" map "$3" "$work/$1.json"
  "$tools/molven-data" build "$work/$1.json" "$work/$1/Map0001.qmu" > /dev/null
  [ $# -lt 5 ] && return
  printf '{"kind": "maptree", "Nodes": [{"ID": 1, "Name": "Field"}], "TreeOrder": [1],
    "ActiveMapId": 1, "StartPosition": {"PartyMapId": 1, "PartyX": %d, "PartyY": %d}}\n' \
    "$4" "$5" > "$work/$1-tree.json"
  "$tools/molven-data" build "$work/$1-tree.json" "$work/$1/MOLVEN.qmt" > /dev/null
}

# parallel_game NAME EVENT: $work/NAME, a copy of the crowd fixture's game on an empty 20x15
# field whose one event, named EVENT, runs in parallel the script lines on standard input (two
# spaces of indent a level).
parallel_game() {
  {
    printf 'chipset 1\nlegend\n  g 5000\n  . 10000\nlower\n'
    for y in $(seq 15); do echo "  gggggggggggggggggggg"; done
    printf 'upper\n'
    for y in $(seq 15); do echo "  ...................."; done
    printf 'event 1 0 0 %s\n  page\n    trigger parallel\n    script\n' "$2"
    sed 's/^/      /'
  } > "$work/$1.txt"
  field_game "$1" crowd "$work/$1.txt" 10 7
}

# busy_game NAME [LINES]: the busy fixture whose crier first lets events move during messages,
# so that its crowd walks while the message waits, then runs the further script lines (\n
# between them).
busy_game() {
  sed "s/^      11070 1 2\$/      10120 0 2 1 1${2:+\\n$2}\\n      11070 1 2/" "$sources/busy/Market.txt" \
    > "$work/$1.txt"
  field_game "$1" busy "$work/$1.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The title's frames are cheap; the difference of a run of 400 and one of 2800 frames after New
# Game leaves the field's alone, 2400 field frames, enough for the start-up's noise to fade.
cpu() { # GAME FRAMES
  "$replay" "$1" --fast --frames "$2" --input "$work/keys" --stats -- TestPlay "" Window |
    sed -n 's/^cpu ms per frame //p'
}

# field_frames NAME...: runs figures of each game, the games in turn so that a drift of the
# machine's speed touches them alike; then field_ms NAME answers the median.
field_frames() {
  for i in $(seq "$runs"); do
    for g in "$@"; do
      short=$(cpu "$work/$g" 400)
      long=$(cpu "$work/$g" 2800)
      echo "$short $long" | awk '{ printf "%.4f\n", ($2 * 2800 - $1 * 400) / 2400 }' >> "$work/ms-$g"
    done
  done
}
field_ms() { median < "$work/ms-$1"; }
