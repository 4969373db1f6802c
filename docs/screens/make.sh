#!/usr/bin/env bash
# Makes the pictures of the screens at the phone's and the desktop's sizes with the headless
# scenario runner, into build/screens/<size>/ (or the folder given): the main screen with every
# card's best, a game with four-digit cells, the lesson and its closing praise, the hammer's
# flash, the settings, the game-over screen with the offer greyed and without it, a share on
# the desktop and its card. Needs build/default/app/vexalon (cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
game="$root/build/default/app/vexalon"
out=${1:-build/screens}
mkdir -p "$out"
out=$(realpath "$out")
scripts="$root/docs/screens"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run SIZE SCRIPT SAVES [OPTION...]: plays SCRIPT on a fresh data folder holding SAVES (or none).
run() {
    local size=$1 script=$2 saves=$3
    shift 3
    local data="$work/data-$size-$(basename "$script" .vxs)-$RANDOM"
    mkdir -p "$data" "$out/$size"
    [[ -n $saves ]] && cp "$scripts/$saves" "$data/jsonData.txt"
    local width=${size%%x*} rest=${size#*x}
    local height=${rest%%-*}
    (cd "$out/$size" && "$game" --headless --seed 4 --data-dir "$data" --width "$width" \
        --height "$height" "$@" --script "$scripts/$script" >/dev/null)
    [[ -f $data/Screenshot.png ]] && cp "$data/Screenshot.png" "$out/$size/share-card.png"
    return 0
}

for size in 390x844 390x844-notch 360x640 540x960 450x800; do
    extra=()
    [[ $size == *-notch ]] && extra=(--safe-area 47,34)
    done_tutorial=(--pref tutorialProgress=1)
    run "$size" main-screen.vxs best-scores.json "${done_tutorial[@]}" "${extra[@]}"
    run "$size" big-values.vxs big-values.json "${done_tutorial[@]}" "${extra[@]}"
    run "$size" tutorial.vxs "" "${extra[@]}"
    run "$size" hammer.vxs "" "${done_tutorial[@]}" --pref coins=2400 "${extra[@]}"
    run "$size" settings.vxs "" "${done_tutorial[@]}" "${extra[@]}"
    run "$size" share.vxs "" "${done_tutorial[@]}" --pref coins=240 "${extra[@]}"
    run "$size" no-offer.vxs "" "${done_tutorial[@]}" --pref coins=5000 "${extra[@]}"
done
echo "screens in $out"
