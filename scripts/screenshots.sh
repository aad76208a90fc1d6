#!/usr/bin/env bash
# Makes the README's screenshots: moments of play and every page of the game, rendered
# offscreen at 540x960 from fresh data folders, each reached as a player would (the bot
# plays, buttons are pressed by name). Builds nothing.
#
#   scripts/screenshots.sh [OUT_DIR]    default docs/screenshots; VANTREL=path/to/vantrel
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${VANTREL:-$root/build/vantrel}
out=${1:-$root/docs/screenshots}
[ -x "$game" ] || { echo "screenshots: no game binary at $game (run make build first)" >&2; exit 2; }
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LP_NUM_THREADS=4

# shot NAME DATA_DIR ARGS...: one picture; the data folder carries over between shots.
shot() {
    local name=$1 data=$2
    shift 2
    if "$game" --headless --data-dir "$work/$data" --screenshot "$out/$name.png" "$@" >"$work/$name.log" 2>&1; then
        echo "screenshots: $name.png"
    else
        echo "screenshots: $name failed:" >&2
        tail -n 5 "$work/$name.log" >&2
        return 1
    fi
}

# play DATA_DIR ARGS...: a run without a picture, to bring the data folder along.
play() {
    local data=$1
    shift
    "$game" --headless --data-dir "$work/$data" "$@" >"$work/play.log" 2>&1 ||
        { echo "screenshots: a run to prepare $data failed:" >&2; tail -n 5 "$work/play.log" >&2; return 1; }
}

# The loading screen, while the first level loads.
shot loading splash --frames 40
# First run: the character choice over the home view.
shot character-choice player --frames 600 --screenshot-at page:UICharacterSelect
# The next start counts the first day: the daily gift page.
shot daily-gift player --frames 600 --screenshot-at page:UIDailyRewardList
# The first level (its tutorial plays without a home view), won by the bot.
play player --autoplay --levels 1
# The home view of the next level, then its pages.
shot home player --frames 600 --screenshot-at home
shot settings player --frames 900 --tap SettingsButton --screenshot-at page:UISettings
shot skins-bottles player --frames 900 --tap SkinButton --screenshot-at page:UISkins
shot skins-characters player --frames 1200 --tap SkinButton --tap CharactersButton --screenshot-at page:UISkins
# Play: the aim marker sweeping, a scored hit, a won and a lost level and the claim.
shot aim player --frames 1200 --autoplay --screenshot-at aim
shot hit player --frames 1200 --autoplay --screenshot-at hit
shot win player --frames 3000 --autoplay --screenshot-at win
shot end-of-level player --frames 3000 --autoplay --screenshot-at page:UIEndGame
shot loss player --frames 3000 --autoplay=1.0 --screenshot-at loss
# A won level that reaches a level threshold: the unlock pop-up.
shot unlock player --frames 20000 --autoplay --screenshot-at page:UIUnlockSkin
# Map 2, reached by the bot from a fresh install: stone obstacles beside the path of
# Level 18, then the grab hand reaching for a cleared bottle in Level 24. The grab has
# no moment of its own; its frame is counted from the run's start (the bot plays the
# same way from the same data folder).
play content --autoplay --levels 17
shot obstacles content --frames 1200 --autoplay --screenshot-at aim
play content --autoplay --levels 6
shot grab-hand content --frames 766 --autoplay
# Ads from the test ad network. A reward video on its way (the x3 claim of the first
# level's end, which the bot takes).
shot reward-video ads --frames 3000 --autoplay --screenshot-at ad
# An interstitial between later levels, once the pacing allows one.
play ads-late --autoplay --levels 3 --set bot.watch_videos=false
shot interstitial ads-late --frames 8000 --autoplay --set bot.watch_videos=false --screenshot-at ad
# The third daily gift is a bottle: claiming it opens the skins page, under the banner.
play gifts --autoplay --levels 1
play gifts --frames 900 --set clock.day_offset=0 --tap CollectButton
play gifts --frames 900 --set clock.day_offset=1 --tap CollectButton
shot skins-banner gifts --frames 1200 --set clock.day_offset=2 --tap CollectButton --screenshot-at page:UISkins

# The cross promotion against a sample of the maker's file host (tools/promovideo),
# served on the loopback: the full-screen offer and the corner banner, videos playing.
promovideo=$(dirname "$game")/promovideo
if [ -x "$promovideo" ]; then
    "$promovideo" "$work/promo-host" >/dev/null
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/promo-host" >"$work/http.log" 2>&1 &
    http_pid=$!
    trap 'kill $http_pid 2>/dev/null; rm -rf "$work"' EXIT
    port=
    for _ in $(seq 100); do
        port=$(grep -oE 'port [0-9]+' "$work/http.log" | grep -oE '[0-9]+' || true)
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "screenshots: the local file host did not start" >&2; exit 1; }
    host=(--set "hosts.cross_promo=http://127.0.0.1:$port/" --set "net.test_server=http://127.0.0.1:$port")
    shot promo-offer player --frames 1200 "${host[@]}" --set promo.start=true --screenshot-at page:UIPzCrossPromotion
    shot promo-banner player --frames 1200 "${host[@]}" --set promo.start=banner \
        --screenshot-at page:UIPzCrossPromotionBanner
else
    echo "screenshots: no promovideo next to the game; the promotion pictures are left out" >&2
fi
# The rating prompt's first question, asked for by the setting that makes it ask.
shot rate-prompt player --frames 900 --set rate.start=true --screenshot-at page:UIPzRatePopup
