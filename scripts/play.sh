#!/usr/bin/env bash
# Builds the game and starts it on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset default
cmake --build --preset default --target vexalon -j "$(nproc)"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "vexalon: no display found; run it headless instead: build/default/app/vexalon --headless --script FILE (see README)" >&2
    exit 2
fi

exec build/default/app/vexalon "$@"
