#!/bin/sh
# Long scripts that jump, headless: one parallel event on an empty 20x15 field, in four games.
# "chain N": N blocks of a label, a variable addition and a jump to the next block's label, run
# through once a frame (3N lines a frame, N jumps). "loop N": a loop whose body is a branch that
# is not taken around N lines, then a variable addition, run until the frame's line budget ends
# (the same lines carried out a frame whatever N is). CPU milliseconds per field frame, drawing
# every frame, the median over RUNS of the difference between a run of 400 and one of 2800
# frames after New Game, the games in turn; then the ratio of 10N to N: about 10 for the chain
# and about 1 for the loop when a jump's cost does not grow with the script.
# usage: bench/script-jumps.sh [BUILD_DIR] [RUNS]
set -eu
. "$(dirname "$0")/field-games.sh"
chain() { # BLOCKS
  awk -v n="$1" 'BEGIN {
    for (b = 1; b <= n; ++b) { print "12110 " b; print "10220 0 1 1 1 0 1"; print "12120 " b + 1 }
    print "12110 " n + 1 }'
}
loop() { # SKIPPED LINES
  awk -v n="$1" 'BEGIN {
    print "12210"; print "  12010 0 1 0"
    for (i = 1; i <= n; ++i) print "    10220 0 2 2 1 0 1"
    print "  22011"; print "  10220 0 1 1 1 0 1"; print "22210" }'
}
chain 300 | parallel_game chain300 Runner
chain 3000 | parallel_game chain3000 Runner
loop 100 | parallel_game loop100 Runner
loop 1000 | parallel_game loop1000 Runner
field_frames chain300 chain3000 loop100 loop1000
echo "$(field_ms chain300) $(field_ms chain3000)" | awk -v r="$runs" '{ printf "script jumps: chain of 300 blocks %.4f, of 3000 blocks %.4f CPU ms per field frame, ratio %.1f (median of %d)\n", $1, $2, $2 / $1, r }'
echo "$(field_ms loop100) $(field_ms loop1000)" | awk -v r="$runs" '{ printf "script jumps: loop around 100 skipped lines %.4f, around 1000 %.4f CPU ms per field frame, ratio %.1f (median of %d)\n", $1, $2, $2 / $1, r }'
