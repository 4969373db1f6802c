#!/usr/bin/env bash
# The performance table: the game against the floor (bench/floor/floor.c, a bare SDL2 window
# with one text) measured side by side in one run, on a virtual display of its own. Prints a
# Markdown table. Usage: bench/perf.sh [BUILD_DIR]   (default build/default, built first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
game=$build/app/vexalon
idle=$build/bench/vexalon_idle
floor=$build/bench/floor
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy

# Wall seconds, CPU seconds and peak resident kB of one run: "wall cpu kB".
measure() {
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' "$work/time"
}
# Instructions of one whole run, counted by callgrind.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.total" "$@" 2>&1 >/dev/null |
        awk '/Collected :/ { if ($4 > m) m = $4 } END { print m }'
    rm -f "$work"/cg.total*
}
# The inclusive instructions of the calls to engine::World::Step in one callgrind dump: the
# frame's logic alone, without the script runner's work between frames.
step_cost='
/^c?fn=/ {
    rest = substr($0, index($0, "=") + 1)
    if (substr(rest, 1, 1) == "(") {
        close_at = index(rest, ")")
        id = substr(rest, 2, close_at - 2)
        if (length(rest) > close_at) names[id] = substr(rest, close_at + 2)
        name = names[id]
    } else {
        name = rest
    }
    if (substr($0, 1, 4) == "cfn=") callee = name
    next
}
/^calls=/ { grab = (index(callee, "engine::World::Step(") == 1); next }
grab { total += $2; grab = 0 }
END { print total + 0 }'
# Instructions of each frame of a headless script run (frames are not drawn in scripts):
# "mean max frames" over the frames after the first `skip`.
frame_instructions() {
    local skip=$1 script=$2
    shift 2
    rm -rf "$work/frames" && mkdir -p "$work/frames"
    printf '%b' "$script" >"$work/script.vxs"
    valgrind --tool=callgrind --dump-before='engine::World::Step*' \
        --callgrind-out-file="$work/frames/cg" "$game" --headless --seed 3 \
        --data-dir "$work/frames/data" --pref tutorialProgress=1 "$@" \
        --script "$work/script.vxs" >/dev/null 2>&1 || true
    # A dump at the start of each frame holds the call of the frame before it.
    for ((k = 2; ; ++k)); do
        [[ -f $work/frames/cg.$k ]] || break
        awk "$step_cost" "$work/frames/cg.$k"
    done | awk -v skip="$skip" 'NR > skip { n++; s += $1; if ($1 > m) m = $1 }
        END { printf "%.0f %.0f %d\n", n ? s / n : 0, m, n }'
}
# Instructions of a script's `taps` taps, on average: the hit test and the handler of the
# button hit (opening or closing a panel).
tap_instructions() {
    local script=$1 taps=$2
    rm -rf "$work/taps" && mkdir -p "$work/taps"
    printf '%b' "$script" >"$work/script.vxs"
    valgrind --tool=callgrind --collect-atstart=no --toggle-collect='engine::World::DispatchTaps*' \
        --callgrind-out-file="$work/taps/cg" "$game" --headless --seed 3 \
        --data-dir "$work/taps/data" --pref tutorialProgress=1 \
        --script "$work/script.vxs" >/dev/null 2>&1 || true
    awk -v taps="$taps" '/^totals:/ { printf "%.0f\n", $2 / taps }' "$work/taps/cg"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

run() {
    # Start-up to the first presented frame (and out again), windowed: median of three.
    local g=() f=() gm=() fm=()
    for _ in 1 2 3; do
        read -r w _ m < <(measure "$game" --frames 1 --data-dir "$work/d$RANDOM")
        g+=("$w"); gm+=("$m")
        read -r w _ m < <(measure "$floor" 1)
        f+=("$w"); fm+=("$m")
    done
    local gw fw
    gw=$(median3 "${g[@]}"); fw=$(median3 "${f[@]}")
    echo "| windowed start-up to the first frame, first start (wall, s) | $gw | $fw | $(ratio "$gw" "$fw") |"
    local gi fi
    gi=$(instructions "$game" --frames 1 --data-dir "$work/dw")
    fi=$(instructions "$floor" 1)
    echo "| same, instructions (M) | $((gi / 1000000)) | $((fi / 1000000)) | $(ratio "$gi" "$fi") |"
    # The usual start: a data folder an earlier start filled (saves, sprites.cache, texts.cache).
    "$game" --frames 1 --data-dir "$work/dwarm" >/dev/null 2>&1 || true
    g=(); f=()
    for _ in 1 2 3; do
        read -r w _ _ < <(measure "$game" --frames 1 --data-dir "$work/dwarm")
        g+=("$w")
        read -r w _ _ < <(measure "$floor" 1)
        f+=("$w")
    done
    gw=$(median3 "${g[@]}"); fw=$(median3 "${f[@]}")
    echo "| windowed, second start (pictures kept) (wall, s) | $gw | $fw | $(ratio "$gw" "$fw") |"
    gi=$(instructions "$game" --headless --frames 1 --data-dir "$work/dh")
    fi=$(SDL_VIDEODRIVER=dummy instructions "$floor" 1)
    echo "| headless start-up, instructions (M) | $((gi / 1000000)) | $((fi / 1000000)) | $(ratio "$gi" "$fi") |"
    # Again on the same data folder: the usual start, its pictures read from sprites.cache.
    gi=$(instructions "$game" --headless --frames 1 --data-dir "$work/dh")
    echo "| same, second start (pictures kept) (M) | $((gi / 1000000)) | $((fi / 1000000)) | $(ratio "$gi" "$fi") |"

    # Idle CPU: the floor presents 60 frames a second, as a loop without idle sleep would.
    local fc gc
    read -r fw fc _ < <(measure "$floor" 300 16)
    local fcpu
    fcpu=$(awk -v c="$fc" -v w="$fw" 'BEGIN { printf "%.1f", 100 * c / w }')
    for screen in main board pause quiet; do
        read -r gc frames < <("$idle" "$screen" 5 "$work/i$screen" 2>/dev/null)
        local what="still $screen screen"
        [[ $screen == quiet ]] && what="still main screen, music off"
        echo "| windowed CPU, $what (%, $frames frames presented in 5 s) | $gc | $fcpu | $(ratio "$gc" "$fcpu") |"
    done

    # Peak memory.
    read -r _ _ gm1 < <(measure "$game" --frames 120 --data-dir "$work/dm")
    read -r _ _ fm1 < <(measure "$floor" 120 16)
    echo "| peak memory, windowed (MB) | $(mb "$gm1") | $(mb "$fm1") | $(ratio "$gm1" "$fm1") |"
    read -r _ _ gm2 < <(measure "$game" --headless --frames 1 --data-dir "$work/dm2")
    read -r _ _ fm2 < <(SDL_VIDEODRIVER=dummy measure "$floor" 1)
    echo "| peak memory, headless (MB) | $(mb "$gm2") | $(mb "$fm2") | $(ratio "$gm2" "$fm2") |"

    # Per-frame logic (headless frames are not drawn in scripts): after the first 61 frames
    # of the idle run, and after the 61 + 1 + 120 frames before autoplay starts.
    read -r mean max n < <(frame_instructions 61 'wait 1\nwait 3\n')
    echo "| per-frame instructions, still main screen (mean / max) | $mean / $max | - | - |"
    for field in Hexagon CustomField_6; do
        read -r mean max n < <(frame_instructions 182 "wait 1\nchoose $field\nwait 2\nautoplay 1000\n")
        echo "| per-frame instructions, $field autoplay, $n frames (mean / max, k) | $((mean / 1000)) / $((max / 1000)) | - | - |"
    done
    local tap
    tap=$(tap_instructions 'wait 1\npress SettingsButton\nwait 1\npress SettingsClose\nwait 1\npress SettingsButton\nwait 1\npress SettingsClose\nwait 1\n' 4)
    echo "| a tap, its hit test and its button's handler (instructions, k) | $((tap / 1000)) | - | - |"
}

cmake --build "$build" -j5 --target vexalon vexalon_idle floor >/dev/null
echo "| figure | game | floor | ratio |"
echo "|---|---|---|---|"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f measure instructions frame_instructions tap_instructions ratio mb median3 run); $(declare -p step_cost); work='$work' game='$game' idle='$idle' floor='$floor'; run"
