#!/usr/bin/env bash
# Makes sure the Debian packages needed to build, play and test are installed; with the
# argument "web", also those of the browser build; "bench-web" adds node and npm for the web bench.
# Runs before every build, so it stays silent and quick when nothing is missing.
# `deps.sh fuzz` adds what the fuzz targets need: clang with its libFuzzer and sanitizer
# runtimes, and the symbolizer for readable reports.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libsdl2-dev libsdl2-ttf-dev zlib1g-dev
    nlohmann-json3-dev libgtest-dev libbenchmark-dev
    fonts-dejavu-core
    xvfb xauth xdotool
    valgrind time
)
if [[ ${1:-} == fuzz ]]; then
    packages+=(clang-14 libclang-rt-14-dev llvm-14)
fi
# The browser build and its test: Debian's emscripten, the tools that fetch and unpack Debian's
# source packages, the fonts cut to the glyphs the game draws (fonttools), terser for the page's
# script, the gzip (zopfli's, through pigz) and brotli copies, and headless Chromium driven from
# Python.
if [[ ${1:-} == web || ${1:-} == bench-web ]]; then
    packages+=(emscripten dpkg-dev xz-utils gzip pigz brotli terser chromium python3 python3-fonttools)
fi
# The web bench also runs Lighthouse, an npm package, under node. A node that brings its own
# npm (and conflicts with Debian's) is kept as it is.
if [[ ${1:-} == bench-web ]]; then
    packages+=(nodejs)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

# True when the package is installed (for any architecture, hence the loop over lines).
is_installed() {
    local status line
    status=$(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null) || return 1
    while IFS= read -r line; do
        [[ $line == "install ok installed" ]] && return 0
    done <<<"$status"
    return 1
}

# Prints the names of the given packages that are not installed, one per line.
missing_packages() {
    local p
    for p in "$@"; do
        is_installed "$p" || printf '%s\n' "$p"
    done
}

mapfile -t missing < <(missing_packages "${packages[@]}")
if ((${#missing[@]} == 0)); then
    exit 0
fi

install_cmd="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"

if [[ $(id -u) -eq 0 ]]; then
    as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [[ -t 0 ]]; }; then
    # sudo resets the environment, so the frontend setting goes through env.
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
    echo "vexalon: missing Debian packages: ${missing[*]}; install them as root with: $install_cmd" >&2
    exit 1
fi

echo "vexalon: installing missing Debian packages: ${missing[*]}" >&2
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

mapfile -t still_missing < <(missing_packages "${missing[@]}")
if ((${#still_missing[@]} != 0)); then
    echo "vexalon: still missing after apt-get: ${still_missing[*]}" >&2
    exit 1
fi
