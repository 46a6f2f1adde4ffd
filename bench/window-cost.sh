#!/bin/sh
# The real program in a real window on a virtual X display that the X server picks for itself
# (the first free one): the share of a core it takes and its resident size, measured from /proc
# over a window of SECONDS after it has started, for two scenes: the demo's idle title (an
# unchanged picture at 60 frames a second) and a scene that changes every frame, the busy
# field's crowd walking (the fixture "busy" whose crier lets events move during messages). Each
# with the software renderer (the player's default) and with GL (SDL_RENDER_DRIVER=opengl).
# usage: bench/window-cost.sh [BUILD_DIR] [SECONDS]
# Prints one line per scene and renderer, each followed by its threads that ran: the share of a
# core and the wake-ups a second (voluntary context switches). The renderer named is the one
# that ran, told by whether the program loaded a GL driver: where GL is not available, SDL
# falls back to another renderer, and the line says which was asked for.
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
player="$build/molven"
demo="$build/demo"
[ -x "$player" ] || { echo "no $player: build first" >&2; exit 2; }
[ -f "$demo/MOLVEN.qdb" ] || { echo "no demo game in $demo: build demo_game first" >&2; exit 2; }

work=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

. "$here/field-games.sh"
busy_game busy
busy="$work/busy"

# The X server writes the number of the display it took.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for i in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "the X server did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# One line a thread: id, name, CPU ticks, voluntary context switches.
threads() {
  for task in /proc/$1/task/*; do
    awk -v id="${task##*/}" -v name="$(cat "$task/comm")" \
      'NR == FNR { t = $14 + $15; next } /^voluntary_ctxt_switches/ { print id, name, t, $2 }' \
      "$task/stat" "$task/status"
  done 2>/dev/null
}

# The renderer that draws a running program's window: GL when a GL driver is loaded into it (a
# GL library alone stays loaded when SDL could not make a GL context and fell back).
renderer_of() {
  if grep -q -e '_dri\.so' -e 'libgallium' -e 'libnvidia-glcore' "/proc/$1/maps"; then
    echo GL
  else
    echo software
  fi
}

measure() { # SCENE GAME CAPTION [KEY], with SDL_RENDER_DRIVER set by the caller
  MOLVEN_GAME_DIR="$2" "$player" "" "" Window >/dev/null 2>&1 &
  pid=$!
  sleep 2 # start-up, the soundfont and the first frames
  if [ $# -gt 3 ]; then
    sleep 4 # the logo and the title
    window=$(xdotool search --onlyvisible --name "^$3\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
      xdotool key --window "$window" "$4"
    else
      echo "no window captioned $3: the scene stays at the title" >&2
    fi
    sleep 2 # New Game and the crier's first frames
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    echo "$1 with SDL_RENDER_DRIVER=$SDL_RENDER_DRIVER: the program ended before it was measured (exit status $status)"
    return 0
  fi
  before=$(ticks "$pid")
  threads "$pid" >"$work/before"
  sleep "$seconds"
  after=$(ticks "$pid")
  threads "$pid" >"$work/after"
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
  ran=$(renderer_of "$pid")
  label="$1 $ran"
  case "$SDL_RENDER_DRIVER:$ran" in
  software:software | opengl:GL) ;;
  *) label="$label (asked for $SDL_RENDER_DRIVER)" ;;
  esac
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" -v rss="$rss" -v l="$label" \
    'BEGIN { printf "%-20s cpu %5.1f %% of a core over %d s, resident %.1f MB\n", l, 100 * t / hz / s, s, rss / 1024 }'
  awk -v hz="$hz" -v s="$seconds" 'NR == FNR { t[$1] = $3; w[$1] = $4; next }
    ($1 in t) && ($3 > t[$1] || $4 > w[$1]) { printf "  thread %-7s %-12s cpu %5.1f %%, %6.1f wake-ups/s\n", $1, $2,
                  100 * ($3 - t[$1]) / hz / s, ($4 - w[$1]) / s }' "$work/before" "$work/after"
}

for renderer in software opengl; do
  export SDL_RENDER_DRIVER=$renderer
  measure title "$demo" ""
  measure "busy field" "$busy" "Fixture: Busy" Return
done
