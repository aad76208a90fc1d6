#!/bin/sh
# The game's figures beside the floor of this machine, from one invocation: the floor
# program (bench/floor: a clear and one textured full-screen quad, nothing else) and the
# game are run one after the other under the same conditions (offscreen, the software
# renderer on four threads, 540x960, fresh data folders), and every rendered figure is
# printed as a ratio to the floor's. Builds nothing.
#
#   bench/figures.sh [BUILD_DIR]    BUILD_DIR holds vantrel and bench/floor (default
#                                   build, or $VANTREL_BUILD)
#
# Runs: the bot's play of level 2 and of level 37 (900 frames each), the daily gift page
# (a modal page) held open over the home view, the loading screen of a fresh start,
# headless start-up, 15 headless levels (seed 7), level 37 headless, and all 45 levels
# headless for memory. Prints each figure beside its goal
# and exits 0 when all are met, 1 when one is missed, 2 when a run itself failed.
set -u

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-${VANTREL_BUILD:-$here/../build}}
game=$build/vantrel
floor=$build/bench/floor
for p in "$game" "$floor"; do
    if [ ! -x "$p" ]; then
        echo "figures: no program at $p (build it first, or pass the build folder)" >&2
        exit 2
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-figures.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT INT TERM
export SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=4 ALSOFT_DRIVERS=null

fail() {
    echo "figures: $1 failed" >&2
    tail -n 20 "$work/err.txt" >&2
    exit 2
}

# run NAME ARGS...: one run of the game; its output in $work/NAME.txt.
run() {
    name=$1
    shift
    "$game" "$@" >"$work/$name.txt" 2>"$work/err.txt" || fail "the run \"$name\" (exit $?)"
}

# A player past the first level (its tutorial, the character choice), copied for each
# run that starts from it; level N is set in the preferences store. The next start
# opens the daily gift page, which the bot claims and the modal run leaves open.
run prepare --headless --autoplay --levels 1 --data-dir "$work/player"
at_level() {
    rm -rf "$work/$1"
    cp -r "$work/player" "$work/$1"
    sqlite3 "$work/$1/prefs.sqlite3" \
        "INSERT OR REPLACE INTO prefs(key, int_value, text_value) VALUES ('CURR_LEVEL', $2, NULL);" ||
        fail "setting the level in the store"
}

"$floor" --frames 900 >"$work/floor.txt" 2>"$work/err.txt" || fail "the floor program"
at_level l2 1
run level2 --headless --autoplay --frames 900 --profile --screenshot "$work/l2.png" --data-dir "$work/l2"
at_level l37 36
run level37 --headless --autoplay --frames 900 --profile --screenshot "$work/l37.png" --data-dir "$work/l37"
at_level modal 1
run modal --headless --frames 600 --profile --screenshot "$work/modal.png" --data-dir "$work/modal"
# The loading screen of a fresh start stays at least a second (60 frames of the fixed
# step). The profile averages from the first frame, whose first draws and atlas drawing
# are no part of a loading frame: frames 15 to 54 are the difference of two runs.
run loading15 --headless --frames 15 --profile --screenshot "$work/loading15.png" --data-dir "$work/load15"
run loading55 --headless --frames 55 --profile --screenshot "$work/loading55.png" --data-dir "$work/load55"
run startup --headless --frames 1 --profile --data-dir "$work/fresh"
run levels15 --headless --autoplay --levels 15 --seed 7 --data-dir "$work/l15"
at_level h37 36
run headless37 --headless --autoplay --frames 900 --profile --data-dir "$work/h37"
run levels45 --headless --autoplay --levels 45 --profile --data-dir "$work/l45"

# One "key value key value ..." line per run, the first word its name.
{
    sed -n 's/^floor /floor /p' "$work/floor.txt"
    for r in level2 level37 modal loading15 loading55 startup headless37 levels45; do
        sed -n "s/^profile /$r /p" "$work/$r.txt" | tail -n 1
    done
    sed -n 's/^summary /levels15 /p' "$work/levels15.txt" | tail -n 1
} >"$work/lines.txt"

awk '
{ for (i = 2; i < NF; i += 2) v[$1, $i] = $(i + 1); seen[$1] = 1 }
function report(label, value, unit, goal, ok) {
    printf "%-34s %10s %-6s goal %-14s %s\n", label, value, unit, goal, ok ? "ok" : "MISSED"
    if (!ok) missed = 1
}
function ratio(a, b) { return b > 0 ? sprintf("%.2f", a / b) : "n/a" }
END {
    split("floor level2 level37 modal loading15 loading55 startup headless37 levels45 levels15", names, " ")
    for (k in names) if (!seen[names[k]]) { print "figures: no figures from the run \"" names[k] "\"" > "/dev/stderr"; exit 2 }
    fa = v["floor", "frame_ms_avg"]; fs = v["floor", "startup_ms"]; fm = v["floor", "peak_rss_mb"]
    printf "%-34s %10s ms   p95 %s ms, first frame %s ms, %s MB\n", "floor: one textured quad, average", fa, v["floor", "frame_ms_p95"], fs, fm
    split("level2 level37 modal", scenes, " ")
    for (k = 1; k <= 3; ++k) {
        s = scenes[k]
        a = v[s, "frame_ms_avg"]; p = v[s, "frame_ms_p95"]; d = v[s, "draw_calls_max"]
        report(s ": frame average / floor", ratio(a, fa), "x", "<= 1.5", a <= 1.5 * fa)
        report(s ": frame p95 / floor", ratio(p, fa), "x", "<= 2.5", p <= 2.5 * fa)
        report(s ": draw calls (most)", d, "", "<= 60", d <= 60)
    }
    la = (55 * v["loading55", "frame_ms_avg"] - 15 * v["loading15", "frame_ms_avg"]) / 40
    printf "%-34s %10s %-6s (%.2f ms; the frame goal is for play and pages)\n", "loading screen: average / floor", ratio(la, fa), "x", la
    su = v["level2", "startup_ms"]
    report("start-up offscreen / floor", ratio(su, fs), "x", "<= 1.3", su <= 1.3 * fs)
    mem = v["level2", "peak_rss_mb"]
    report("peak memory offscreen - floor", sprintf("%.1f", mem - fm), "MB", "<= 30", mem - fm <= 30)
    report("start-up headless", v["startup", "startup_ms"], "ms", "<= 20", v["startup", "startup_ms"] <= 20)
    report("headless, 15 levels", v["levels15", "fps"], "fps", ">= 20000", v["levels15", "fps"] >= 20000)
    report("headless CPU a frame p95, level 37", v["headless37", "frame_ms_p95"], "ms", "<= 0.1", v["headless37", "frame_ms_p95"] <= 0.1)
    report("peak memory headless, 45 levels", v["levels45", "peak_rss_mb"], "MB", "<= 40", v["levels45", "peak_rss_mb"] <= 40)
    exit missed
}' "$work/lines.txt"
