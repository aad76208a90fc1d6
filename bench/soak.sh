#!/usr/bin/env bash
# Memory soak: a long headless bot run on a fresh data folder, with the resident memory
# sampled as level ends go by. Memory must stay flat over any number of levels: the
# figure is the growth from level FROM to level TO (goal: within 2 MB). Builds nothing.
#
#   bench/soak.sh [VANTREL] [TO=2000] [FROM=200]   VANTREL: the game binary (default
#                                                   build/vantrel, or $VANTREL)
#
# Prints the resident memory at every 200th level end and the growth; exits 0 when the
# goal is met, 1 when missed, 2 when the run itself failed.
set -u

here=$(cd "$(dirname "$0")" && pwd)
game=${1:-${VANTREL:-$here/../build/vantrel}}
to=${2:-2000}
from=${3:-200}
goal_kb=2048
if [ ! -x "$game" ]; then
    echo "soak: no game binary at $game (build it first, or pass its path)" >&2
    exit 2
fi
work=$(mktemp -d -t vantrel-soak.XXXXXX) || exit 2
trap 'rm -rf "$work"' EXIT INT TERM

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

# One level more than measured, so that the process is still there at level TO.
coproc GAME { SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null exec "$game" --headless --autoplay \
    --levels $((to + 1)) --data-dir "$work/data" 2>"$work/err.txt"; }
pid=$GAME_PID
levels=0 won=0 at_from="" at_to="" start=$(date +%s)
while IFS= read -r line <&"${GAME[0]}"; do
    case "$line" in
    level\ *)
        levels=$((levels + 1))
        case "$line" in *" won "*) won=$((won + 1)) ;; esac
        if [ $((levels % 200)) -eq 0 ] || [ "$levels" -eq "$from" ] || [ "$levels" -eq "$to" ]; then
            kb=$(rss_kb "$pid")
            echo "soak: level $levels rss ${kb:-?} kB ($(( $(date +%s) - start )) s)"
            [ "$levels" -eq "$from" ] && at_from=$kb
            [ "$levels" -eq "$to" ] && at_to=$kb
        fi
        ;;
    esac
done
wait "$pid"
status=$?
if [ "$status" -ne 0 ] || [ -z "$at_from" ] || [ -z "$at_to" ]; then
    echo "soak: the run failed (exit $status, $levels level ends)" >&2
    tail -n 20 "$work/err.txt" >&2
    exit 2
fi
errors=$(grep -ci 'error' "$work/err.txt")
growth=$((at_to - at_from))
echo "soak: $levels levels, $won won, $errors error lines; rss at level $from ${at_from} kB, at level $to ${at_to} kB, growth ${growth} kB (goal <= ${goal_kb} kB)"
[ "$growth" -le "$goal_kb" ] && [ "$errors" -eq 0 ]
