#!/bin/sh
# The real program in a real window on a virtual X display: the share of a core it takes while it
# shows the demo (an unchanged picture at 60 frames a second) and its resident size, measured
# from /proc over a window of SECONDS after it has started.
# usage: bench/window-cost.sh [BUILD_DIR] [SECONDS]
# Prints one line per renderer: the software one, the GL one and the default one, each followed
# by its threads that ran: the share of a core and the wake-ups a second (voluntary context
# switches).
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
player="$build/molven"
game="$build/demo"
[ -x "$player" ] || { echo "no $player: build first" >&2; exit 2; }
[ -f "$game/MOLVEN.qdb" ] || { echo "no demo game in $game: build demo_game first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() { # RENDERER_LABEL, with SDL_RENDER_DRIVER set or unset by the caller
  export MOLVEN_GAME_DIR="$game" PLAYER="$player" SECONDS_="$seconds" LABEL="$1" TMPDIR_="$work"
  xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
    export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
    "$PLAYER" "" "" Window >/dev/null 2>&1 &
    pid=$!
    sleep 2 # start-up, the soundfont and the first frames
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    # One line a thread: id, name, CPU ticks, voluntary context switches.
    threads() {
      for task in /proc/$pid/task/*; do
        awk -v id="${task##*/}" -v name="$(cat "$task/comm")" \
          "NR == FNR { t = \$14 + \$15; next } /^voluntary_ctxt_switches/ { print id, name, t, \$2 }" \
          "$task/stat" "$task/status"
      done 2>/dev/null
    }
    hz=$(getconf CLK_TCK)
    before=$(ticks)
    threads >"$TMPDIR_/before"
    sleep "$SECONDS_"
    after=$(ticks)
    threads >"$TMPDIR_/after"
    rss=$(awk "/^VmRSS/ { print \$2 }" "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v t=$((after - before)) -v hz="$hz" -v s="$SECONDS_" -v rss="$rss" -v l="$LABEL" \
      "BEGIN { printf \"%-9s cpu %5.1f %% of a core over %d s, resident %.1f MB\n\", \
               l, 100 * t / hz / s, s, rss / 1024 }"
    awk -v hz="$hz" -v s="$SECONDS_" "NR == FNR { t[\$1] = \$3; w[\$1] = \$4; next }
      (\$1 in t) && (\$3 > t[\$1] || \$4 > w[\$1]) { printf \"  thread %-7s %-12s cpu %5.1f %%, %6.1f wake-ups/s\n\", \$1, \$2,
                    100 * (\$3 - t[\$1]) / hz / s, (\$4 - w[\$1]) / s }" \
      "$TMPDIR_/before" "$TMPDIR_/after"
  '
}

SDL_RENDER_DRIVER=software measure software
SDL_RENDER_DRIVER=opengl measure opengl
unset SDL_RENDER_DRIVER
measure default
