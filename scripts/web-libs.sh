#!/usr/bin/env bash
# Builds the C libraries of the web build (zlib, freetype, SDL2, SDL2_ttf) from Debian's own
# source packages with emscripten, into a prefix inside the build folder. The result is kept:
# a second run only checks that the stamp still matches the source versions, this script and
# the compiler, and builds nothing.
#
# usage: scripts/web-libs.sh [BUILD_DIR]   (default build/web)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/web}
libs_dir=$build_dir/libs
src_dir=$libs_dir/src
prefix=$(realpath -m "$libs_dir/prefix")
stamp=$prefix/vexalon-libs.stamp
jobs=${VEXALON_JOBS:-5}

# In dependency order: each builds against the ones before it.
packages=(zlib freetype libsdl2 libsdl2-ttf)

log() { echo "web-libs: $*" >&2; }

# Debian's emscripten runs its tools under node and needs Debian's node modules even when
# another node comes first on the PATH.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

emcc_version=$(emcc -dumpversion)
# This script and the FreeType modules and options it builds with.
script_hash=$(cat "$0" web/freetype/vexalon-ftmodule.h web/freetype/vexalon-ftoption.h |
    sha256sum | cut -c1-16)

# Source versions known to apt, newest first; empty when apt has no source index.
source_versions() {
    apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' |
        sort -u | sort -r -V
}

# Newest version of each package, as apt-get source would take it.
wanted_versions() {
    local p v
    for p in "${packages[@]}"; do
        v=$(source_versions "$p" | head -n1)
        printf '%s=%s\n' "$p" "${v:-unknown}"
    done
}

# The cache is good when it was built by this script with this compiler from these sources.
# Without a source index (no deb-src entry yet) the versions cannot be compared; then a
# complete earlier build is kept as it is.
cache_matches() {
    [[ -f $stamp ]] || return 1
    local head
    head=$(head -n2 "$stamp")
    [[ $head == "script=$script_hash"$'\n'"emcc=$emcc_version" ]] || return 1
    local wanted
    wanted=$(wanted_versions)
    if grep -q '=unknown$' <<<"$wanted"; then
        return 0
    fi
    [[ $(tail -n +3 "$stamp") == "$wanted" ]]
}

if cache_matches; then
    log "libraries up to date in $prefix"
    exit 0
fi

# --- Sources ---

# apt-get source needs a deb-src entry for the suites the machine installs from.
scripts/web-sources.sh

rm -rf "$src_dir" "$prefix"
mkdir -p "$src_dir" "$prefix"
# apt-get fetches as the _apt user where it can, which needs a folder it may write.
chmod 0777 "$src_dir" 2>/dev/null || true

# Fetches and unpacks one source package into src/<name>; tries the versions apt knows,
# newest first, as a mirror may lack the newest one's files for a while.
fetch_source() {
    local p=$1 v
    local versions
    mapfile -t versions < <(source_versions "$p")
    ((${#versions[@]})) || {
        log "no source package '$p' known to apt"
        return 1
    }
    for v in "${versions[@]}"; do
        if (cd "$src_dir" && apt-get source -q "$p=$v" >"fetch-$p.log" 2>&1); then
            local dir
            dir=$(find "$src_dir" -mindepth 1 -maxdepth 1 -type d -name "$p-*" | head -n1)
            [[ -n $dir ]] || {
                log "no folder unpacked for $p $v"
                return 1
            }
            mv "$dir" "$src_dir/$p"
            echo "$p=$v" >>"$src_dir/versions"
            log "source $p $v"
            return 0
        fi
        log "could not fetch $p $v; trying an older one"
    done
    log "no version of $p could be fetched; see $src_dir/fetch-$p.log"
    return 1
}

for p in "${packages[@]}"; do fetch_source "$p"; done

# --- Builds ---

# Without USE_SDL=0 emscripten puts its own SDL 1 headers ahead of every include path.
# Built for size: the libraries' work is at start (fonts, inflate) and text drawing, not in
# the frame.
flags="-Os -sUSE_SDL=0"
common=(
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_FIND_ROOT_PATH="$prefix"
    -DCMAKE_PREFIX_PATH="$prefix"
    -DCMAKE_C_FLAGS="$flags"
    -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
)

# cmake_build NAME [cmake options...]: configure, build and install src/NAME.
cmake_build() {
    local name=$1
    shift
    local bdir=$libs_dir/obj/$name
    log "building $name"
    rm -rf "$bdir"
    emcmake cmake -S "$src_dir/$name" -B "$bdir" "${common[@]}" "$@" >"$libs_dir/$name.log" 2>&1 ||
        { tail -n 30 "$libs_dir/$name.log" >&2; return 1; }
    cmake --build "$bdir" -j "$jobs" >>"$libs_dir/$name.log" 2>&1 ||
        { tail -n 30 "$libs_dir/$name.log" >&2; return 1; }
    cmake --install "$bdir" >>"$libs_dir/$name.log" 2>&1 ||
        { tail -n 30 "$libs_dir/$name.log" >&2; return 1; }
}

mkdir -p "$libs_dir/obj"

# zlib's own configure: the source tarball lacks a folder its CMake build refers to.
log "building zlib"
(
    cd "$src_dir/zlib"
    CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix"
    emmake make -j "$jobs" libz.a
    emmake make install
) >"$libs_dir/zlib.log" 2>&1 || { tail -n 30 "$libs_dir/zlib.log" >&2; exit 1; }

# Only the modules web/freetype/vexalon-ftmodule.h lists are registered, with the options of
# web/freetype/vexalon-ftoption.h. No zlib: it only unpacks WOFF and gzipped fonts.
cmake_build freetype \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_ZLIB=ON \
    -DCMAKE_C_FLAGS="$flags -I$(realpath web/freetype) -DFT_CONFIG_MODULES_H=\<vexalon-ftmodule.h\> -DFT_CONFIG_OPTIONS_H=\<vexalon-ftoption.h\>"

# No threads: the game runs on the page's main thread, with no shared memory to ask for. No
# joysticks, haptics, sensors or power: the game reads touches, the mouse and keys.
# Lean and mean: no software renderer (the page draws with WebGL), no YUV, no RLE or
# special-case blitters; the few conversions of text pictures take the general blitter. No
# offscreen or dummy video and no disk audio: the page has its canvas and its sound.
cmake_build libsdl2 \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF \
    -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_DISKAUDIO=OFF \
    -DCMAKE_C_FLAGS="$flags -DSDL_LEAN_AND_MEAN=1"

sdl_dir=(-DSDL2_DIR="$prefix/lib/cmake/SDL2")

cmake_build libsdl2-ttf "${sdl_dir[@]}" \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

# The stamp names what apt offered; the versions built (older ones where the newest could not
# be fetched) are kept beside it.
{
    echo "script=$script_hash"
    echo "emcc=$emcc_version"
    wanted_versions
} >"$stamp.new"
mv "$src_dir/versions" "$prefix/vexalon-libs.built"
mv "$stamp.new" "$stamp"
rm -rf "$libs_dir/obj" "$src_dir"
log "libraries built into $prefix"
