#!/usr/bin/env bash
# Builds the browser version into build/web/site/: installs what it needs, builds the C
# libraries once (scripts/web-libs.sh keeps them), compiles the game with emscripten and puts
# the page beside it. Prints the files' sizes, plain and compressed.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build/web
site=$build_dir/site
jobs=${VEXALON_JOBS:-5}

scripts/deps.sh web
# Debian's emscripten runs its tools under node and needs Debian's node modules even when
# another node comes first on the PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

scripts/web-libs.sh "$build_dir"

emcmake cmake -S . -B "$build_dir/game" -DCMAKE_BUILD_TYPE=Release \
    -DVEXALON_WEB_PREFIX="$(realpath "$build_dir/libs/prefix")" >"$build_dir/configure.log" 2>&1 ||
    { cat "$build_dir/configure.log" >&2; exit 1; }
cmake --build "$build_dir/game" --target vexalon -j "$jobs"

rm -rf "$site.new"
mkdir -p "$site.new"
cp "$build_dir/game/app/vexalon.js" "$build_dir/game/app/vexalon.wasm" \
    "$build_dir/game/app/vexalon.data" "$site.new/"
cp web/index.html web/icon.svg "$site.new/"
# Compressed copies for servers that send them as they are (and for the size report).
for f in vexalon.js vexalon.wasm vexalon.data index.html; do
    gzip -9 -n -k "$site.new/$f"
done
rm -rf "$site"
mv "$site.new" "$site"

total_raw=0
total_gz=0
printf '%-14s %10s %10s\n' file bytes gzipped
for f in index.html vexalon.js vexalon.wasm vexalon.data; do
    raw=$(stat -c %s "$site/$f")
    gz=$(stat -c %s "$site/$f.gz")
    total_raw=$((total_raw + raw))
    total_gz=$((total_gz + gz))
    printf '%-14s %10d %10d\n' "$f" "$raw" "$gz"
done
printf '%-14s %10d %10d\n' "first load" "$total_raw" "$total_gz"
echo "web: the site is in $site; serve it with: make serve-web"
