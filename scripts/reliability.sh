#!/usr/bin/env bash
# The reliability bench (not part of CI): the release game killed while it saves, autoplayed on
# every field, and killed at random moments of play at the pace of play, then the game built
# with ASan and UBSan the same way; then interruption storms over every screen and two copies on
# one data folder, on both builds. Prints its tables with a row per build.
#
#   scripts/reliability.sh [--kills N] [--games M] [--play-kills P] [--storms S]
#                          [--asan-games K] [--asan-kills L] [--asan-play-kills Q]
#                          [--asan-storms T] [--jobs J]
#
# Defaults: 1000 kills, 1000 games, 1000 kills in play and 200 storms on release; 50 games,
# 50 kills, 50 kills in play and 40 storms under the sanitizers; 4 runs at a time (the kills in
# play mostly sleep: --jobs 8 suits them). Details of any torn save, broken invariant or storm
# finding go to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

kills=1000
games=1000
asan_games=50
asan_kills=50
storms=200
asan_storms=40
play_kills=1000
asan_play_kills=50
jobs=4
while (($#)); do
    case $1 in
        --kills) kills=$2 ;;
        --games) games=$2 ;;
        --asan-games) asan_games=$2 ;;
        --asan-kills) asan_kills=$2 ;;
        --storms) storms=$2 ;;
        --asan-storms) asan_storms=$2 ;;
        --play-kills) play_kills=$2 ;;
        --asan-play-kills) asan_play_kills=$2 ;;
        --jobs) jobs=$2 ;;
        *)
            echo "reliability.sh: unknown option '$1'" >&2
            exit 2
            ;;
    esac
    shift 2
done

scripts/deps.sh
build_jobs=${VEXALON_JOBS:-$(nproc)}
cmake --preset default >/dev/null
cmake --build --preset default -j "$build_jobs" --target vexalon vexalon-reliability >/dev/null
bench=build/default/bench/vexalon-reliability
export SDL_AUDIODRIVER=dummy

status=0
"$bench" --game build/default/app/vexalon --label release --kills "$kills" --games "$games" \
    --play-kills "$play_kills" --storms 0 --copies 0 --jobs "$jobs" || status=1
if ((asan_games > 0 || asan_kills > 0 || asan_play_kills > 0 || asan_storms > 0)); then
    cmake --preset asan >/dev/null
    cmake --build --preset asan -j "$build_jobs" --target vexalon >/dev/null
    # Any sanitizer report ends the game with an error, which the bench counts as a violation.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    "$bench" --game build/asan/app/vexalon --label "ASan+UBSan" --no-header \
        --kills "$asan_kills" --games "$asan_games" --play-kills "$asan_play_kills" \
        --storms 0 --copies 0 --jobs "$jobs" || status=1
fi
echo
"$bench" --game build/default/app/vexalon --label release --kills 0 --games 0 \
    --storms "$storms" --jobs "$jobs" || status=1
if ((asan_storms > 0)); then
    "$bench" --game build/asan/app/vexalon --label "ASan+UBSan" --no-header --kills 0 \
        --games 0 --storms "$asan_storms" --copies 5 --jobs "$jobs" || status=1
fi
exit "$status"
