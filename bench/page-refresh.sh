#!/bin/sh
# The field frame when scripts write a switch or a variable every frame while many events have
# pages that depend on a switch, headless: the event-scale maps (100x100, 200 and 2,000 events,
# one in ten a parallel script) whose random walkers (six in ten) have a second page shown while
# switch 2 is on. Two kinds of script: "adding" adds 1 to variable 1 every frame, which no page
# reads; "guard" sets switch 2 off every frame, as a guard does, so to the value it already
# holds. CPU milliseconds per field frame, drawing every frame, the median over RUNS of the
# difference between a run of 400 and one of 2800 frames after New Game; then their ratio.
# usage: bench/page-refresh.sh [BUILD_DIR] [RUNS]
set -eu
. "$(dirname "$0")/field-games.sh"
for n in 200 2000; do
  for script in adding guard; do
    sh "$sources/crowd-map.sh" 100 100 "$n" 50 50 scale |
      awk -v script="$script" '
        script == "guard" && $0 == "      10220 0 1 1 1 0 1" { print "      10210 0 2 2 1"; next }
        { print }
        /^    move random$/ {
          print "    layer same"; print "  page"; print "    sprite People 7"; print "    when-switch 2"
          print "    move random"
        }' > "$work/$script-$n.txt"
    field_game "$script-$n" crowd "$work/$script-$n.txt" 50 50
  done
done
field_frames adding-200 adding-2000 guard-200 guard-2000
for script in adding guard; do
  echo "$(field_ms "$script-200") $(field_ms "$script-2000")" |
    awk -v r="$runs" -v s="$script" '{ printf "page refresh, %s: 200 events %.4f, 2000 events %.4f CPU ms per field frame, ratio %.1f (median of %d)\n", s, $1, $2, $2 / $1, r }'
done
