#!/usr/bin/env bash
# Builds the browser version into build/web/site/: installs what it needs, builds the C
# libraries once (scripts/web-libs.sh keeps them), compiles the game with emscripten and puts
# the page, its worker, manifest and icons beside it. Prints the files' sizes, plain and
# compressed.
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
# The cut fonts must hold every text the game can show.
/usr/bin/python3 tests/web/font_test.py "$build_dir"/game/app/fonts/*.ttf >"$build_dir/font-test.log" ||
    { cat "$build_dir/font-test.log" >&2; exit 1; }

rm -rf "$site.new"
mkdir -p "$site.new"
cp "$build_dir/game/app/vexalon.wasm" "$build_dir/game/app/vexalon.data" "$site.new/"
# Without Closure (Debian's is far older than emscripten needs) emscripten keeps the script's own names; terser shortens the
# names inside functions (the names the page and the wasm reach stay), 8 KB less as sent.
terser "$build_dir/game/app/vexalon.js" --mangle --output "$site.new/vexalon.js"
# The version names the game's files in the page and the worker (?v=), so they can be cached
# for good; it covers everything the site is made of, so any change makes a new worker.
version=$(cat "$site.new"/vexalon.{js,wasm,data} web/index.html web/sw.js web/manifest.webmanifest \
    web/icon.svg web/make_icons.py | sha256sum | cut -c1-16)
precache='["./", "index.html", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png",'
precache+=' "icon-maskable-512.png", "vexalon.js?v=@VERSION@", "vexalon.wasm?v=@VERSION@",'
precache+=' "vexalon.data?v=@VERSION@"]'
wasm_bytes=$(stat -c %s "$site.new/vexalon.wasm")
sed -e "s/@VERSION@/$version/g" -e "s/@WASM_BYTES@/$wasm_bytes/g" web/index.html >"$site.new/index.html"
sed -e "s|@FILES@|$precache|" -e "s/@VERSION@/$version/g" web/sw.js >"$site.new/sw.js"
cp web/icon.svg web/manifest.webmanifest "$site.new/"
# The home-screen icons, drawn from the mark; Debian's python, as for the fonts.
/usr/bin/python3 web/make_icons.py web/icon.svg "$site.new" "#141824"
# Compressed copies, sent by make serve-web (and a static host) with Content-Encoding. The gzip
# ones by zopfli (pigz -11): any gzip reader takes them, and they are 5 % smaller than gzip -9's.
compressed=(index.html sw.js manifest.webmanifest icon.svg vexalon.js vexalon.wasm vexalon.data)
for f in "${compressed[@]}"; do
    pigz -11 -n -k "$site.new/$f"
    brotli -q 11 -k "$site.new/$f"
done
rm -rf "$site"
mv "$site.new" "$site"

# What a first visit loads, as sent: the page and the game, then what the worker keeps.
total_raw=0
total_gz=0
total_br=0
printf '%-22s %10s %10s %10s\n' file bytes gzipped brotli
for f in index.html vexalon.js vexalon.wasm vexalon.data sw.js manifest.webmanifest icon.svg \
    icon-192.png icon-512.png icon-maskable-512.png; do
    raw=$(stat -c %s "$site/$f")
    gz=$raw
    br=$raw
    [[ -f $site/$f.gz ]] && gz=$(stat -c %s "$site/$f.gz")
    [[ -f $site/$f.br ]] && br=$(stat -c %s "$site/$f.br")
    total_raw=$((total_raw + raw))
    total_gz=$((total_gz + gz))
    total_br=$((total_br + br))
    printf '%-22s %10d %10d %10d\n' "$f" "$raw" "$gz" "$br"
done
printf '%-22s %10d %10d %10d\n' "first load" "$total_raw" "$total_gz" "$total_br"
echo "web: the site is in $site; serve it with: make serve-web"
