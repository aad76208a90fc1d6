#!/bin/sh
# The renderer's figures from a real run of the game: 900 frames of the bot's play,
# rendered offscreen at 540x960 by the software renderer on four threads, on a fresh
# data folder. Builds nothing.
#
#   bench/figures.sh [VANTREL]      VANTREL: the game binary (default build/vantrel,
#                                   or $VANTREL)
#
# Prints each figure beside its goal and exits 0 when all are met, 1 when one is missed,
# 2 when the run itself failed.
set -u

here=$(cd "$(dirname "$0")" && pwd)
game=${1:-${VANTREL:-$here/../build/vantrel}}
if [ ! -x "$game" ]; then
    echo "figures: no game binary at $game (build it first, or pass its path)" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-figures.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM

SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=4 ALSOFT_DRIVERS=null \
    "$game" --headless --autoplay --frames 900 --profile \
    --screenshot "$work/last.png" --data-dir "$work/data" >"$work/out.txt" 2>"$work/err.txt"
status=$?
line=$(grep '^profile ' "$work/out.txt" | tail -n 1)
if [ "$status" -ne 0 ] || [ -z "$line" ]; then
    echo "figures: the run failed (exit $status)" >&2
    tail -n 20 "$work/err.txt" >&2
    exit 2
fi

# "profile frames N frame_ms_avg A frame_ms_p95 P draw_calls_max D startup_ms S peak_rss_mb R"
echo "$line" | awk '
function value(key,   i) { for (i = 2; i < NF; i += 2) if ($i == key) return $(i + 1); return "" }
function report(label, v, goal, unit, ok) {
    printf "%-22s %10s %-3s  goal %s %s  %s\n", label, v, unit, goal, unit, ok ? "ok" : "MISSED"
    if (!ok) missed = 1
}
{
    printf "%-22s %10s\n", "frames", value("frames")
    report("frame time (average)", value("frame_ms_avg"), "< 8", "ms", value("frame_ms_avg") + 0 < 8)
    report("frame time (p95)", value("frame_ms_p95"), "< 8", "ms", value("frame_ms_p95") + 0 < 8)
    report("draw calls (most)", value("draw_calls_max"), "<= 60", "", value("draw_calls_max") + 0 <= 60)
    report("start-up", value("startup_ms"), "< 200", "ms", value("startup_ms") + 0 < 200)
    report("peak resident memory", value("peak_rss_mb"), "< 150", "MB", value("peak_rss_mb") + 0 < 150)
}
END { exit missed }'
