#!/usr/bin/env bash
# Regenerates the balance study shown in docs/balance-study.md: the greedy bot over GAMES games
# on every field (10,000 unless GAMES says otherwise), then BONUS_GAMES games (2,000) buying
# bonuses with what each game earns; the tables are written between that page's balance markers
# and the charts into docs/balance/.
set -euo pipefail
cd "$(dirname "$0")/.."

games=${GAMES:-10000}
bonus_games=${BONUS_GAMES:-2000}
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vexalon-sim -j "$(nproc)" >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build/default/sim/vexalon-sim --field all --bot greedy --games "$games" --seed 1 \
    --charts docs/balance >"$tmp/plain"
build/default/sim/vexalon-sim --field all --bot greedy --bonuses --games "$bonus_games" --seed 1 \
    >"$tmp/bonuses"
{
    echo "Without bonuses, $games games a field:"
    echo
    cat "$tmp/plain"
    echo
    echo "Buying undo, hammer and second chance with the coins each game earns (\`--bonuses\`), $bonus_games games a field:"
    echo
    cat "$tmp/bonuses"
} >"$tmp/table"

# Replace what stands between the markers; everything else on the page stays.
awk -v table="$tmp/table" '
    /<!-- balance:begin -->/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /<!-- balance:end -->/ { skip = 0 }
    !skip { print }
' docs/balance-study.md >"$tmp/readme"
cp "$tmp/readme" docs/balance-study.md
echo "balance.sh: docs/balance-study.md tables and docs/balance/*.png regenerated" >&2
