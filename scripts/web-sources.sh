#!/usr/bin/env bash
# Makes Debian's source packages reachable for apt-get source: when apt knows no source
# package yet, adds a deb-src entry for every Debian archive entry the machine already
# installs from (same addresses, suites and components) and updates apt's lists.
set -euo pipefail

list=/etc/apt/sources.list.d/vexalon-deb-src.sources

has_sources() { [[ $(apt-cache showsrc --only-source zlib 2>/dev/null) == *$'\nVersion:'* ]]; }

has_sources && exit 0

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [[ -t 0 ]]; }; then
    as_root=(sudo)
else
    echo "web-sources: apt knows no Debian source packages; add a deb-src entry for your Debian suites as root" >&2
    exit 1
fi

# A Debian archive: the entry is signed with Debian's archive keyring or its address ends in
# /debian or /debian-security.
is_debian_uri() { [[ $1 =~ /debian(-security)?/?$ ]]; }

entries=""

# deb822 files: each stanza of type deb from a Debian archive, copied as deb-src.
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file && $file != "$list" ]] || continue
    entries+=$(awk '
        function flush() {
            if (stanza != "" && isdeb && (debian || keyring)) print stanza "\n"
            stanza = ""; isdeb = 0; debian = 0; keyring = 0
        }
        /^[[:space:]]*$/ { flush(); next }
        /^#/ { next }
        /^Types:/ { isdeb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/); stanza = stanza "Types: deb-src\n"; next }
        /^Enabled:[[:space:]]*no/ { isdeb = 0 }
        /^URIs:/ { if ($0 ~ /\/debian(-security)?\/?([[:space:]]|$)/) debian = 1 }
        /^Signed-By:.*debian-archive-keyring/ { keyring = 1 }
        { stanza = stanza $0 "\n" }
        END { flush() }
    ' "$file")$'\n'
done

# One-line lists: "deb [options] URI suite components" becomes a deb822 stanza.
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    while read -r type rest; do
        [[ $type == deb ]] || continue
        options=""
        if [[ $rest == \[* ]]; then
            options=${rest%%]*}
            options=${options#[}
            rest=${rest#*]}
        fi
        read -r uri suite components <<<"$rest"
        is_debian_uri "$uri" || [[ $options == *debian-archive-keyring* ]] || continue
        entries+="Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'"Components: $components"$'\n'
        if [[ $options =~ signed-by=([^[:space:]]+) ]]; then
            entries+="Signed-By: ${BASH_REMATCH[1]}"$'\n'
        fi
        entries+=$'\n'
    done <"$file"
done

if [[ -z ${entries//[[:space:]]/} ]]; then
    echo "web-sources: no Debian archive found among apt's sources; add a deb-src entry by hand" >&2
    exit 1
fi

echo "web-sources: adding Debian source entries in $list" >&2
printf '# Source packages for the web build'"'"'s libraries (scripts/web-libs.sh).\n%s' "$entries" |
    "${as_root[@]}" tee "$list" >/dev/null
# A list that fails to update (a mirror without sources) should not stop the rest.
"${as_root[@]}" apt-get update -q >/dev/null || echo "web-sources: apt-get update reported errors" >&2
has_sources || {
    echo "web-sources: apt still knows no source packages after adding $list" >&2
    exit 1
}
