#!/usr/bin/env bash
# Builds the game and starts it on the current display. Prints one line per step and, when a
# step fails, its errors; VERBOSE=1 shows everything the steps print.
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=${VERBOSE:-}
log_dir=build/default
mkdir -p "$log_dir"

# step NAME TEXT COMMAND...: runs COMMAND, its output kept in build/default/play-NAME.log.
step() {
    local name=$1 text=$2 log="$log_dir/play-$1.log"
    shift 2
    echo "vexalon: $text"
    if [[ -n $verbose ]]; then
        "$@"
        return
    fi
    if ! "$@" >"$log" 2>&1; then
        # The compiler's and the tools' own error lines, or the end of the log without any.
        if ! grep -E -A4 '(error|Error|ERROR)[: ]|CMake Error|\*\*\*' "$log" | grep -v '^gmake\[' |
            head -n 60 >&2; then
            tail -n 30 "$log" >&2
        fi
        echo "vexalon: $text failed; the whole output is in $log" >&2
        exit 1
    fi
}

step deps "checking the Debian packages" scripts/deps.sh
step configure "configuring the build" cmake --preset default
step build "building the game (a first build takes a few minutes)" \
    cmake --build --preset default --target vexalon -j "$(nproc)" -- --no-print-directory

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "vexalon: no display found; run it headless instead: build/default/app/vexalon --headless --script FILE (see docs/headless.md)" >&2
    exit 2
fi

echo "vexalon: starting the game"
exec build/default/app/vexalon "$@"
