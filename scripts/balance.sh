#!/usr/bin/env bash
# Regenerates the balance study shown in docs/balance-study.md: the greedy bot over GAMES games
# on every field (10,000 unless GAMES says otherwise), then BONUS_GAMES games (2,000) buying
# bonuses with what each game earns; the tables are written between that page's balance markers
# and the charts into docs/balance/. Then the study of docs/balance/study.md: random, greedy and
# the search at two budgets (SEARCH_BUDGETS, default "100 1000"), each without bonuses, with them
# and with the second chance alone, over STUDY_GAMES games a field (2,000) and SEARCH_GAMES for
# the search (40), with the survival curves beside it. THREADS sets the threads (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."

games=${GAMES:-10000}
bonus_games=${BONUS_GAMES:-2000}
study_games=${STUDY_GAMES:-2000}
search_games=${SEARCH_GAMES:-40}
search_budgets=${SEARCH_BUDGETS:-100 1000}
threads=${THREADS:-$(nproc)}
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target vexalon-sim -j "$(nproc)" >/dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sim=build/default/sim/vexalon-sim
$sim --field all --bot greedy --games "$games" --seed 1 --threads "$threads" \
    --charts docs/balance >"$tmp/plain"
$sim --field all --bot greedy --bonuses --games "$bonus_games" --seed 1 --threads "$threads" \
    >"$tmp/bonuses"

# The study: every bot three ways, on the same seeds.
study() {
    local name=$1
    shift
    $sim --field all --seed 1 --threads "$threads" --json "$@" >"$tmp/study-$name.json"
    $sim --field all --seed 1 --threads "$threads" --json --bonuses "$@" >"$tmp/study-$name-b.json"
    $sim --field all --seed 1 --threads "$threads" --json --second-chance-only "$@" \
        >"$tmp/study-$name-c.json"
}
study 1-random --bot random --games "$study_games"
study 2-greedy --bot greedy --games "$study_games"
for budget in $search_budgets; do
    study "3-search-$budget" --bot search --budget "$budget" --games "$search_games"
done
{
    echo "# Balance study by bot"
    echo
    echo "Made by \`make balance\` (scripts/balance.sh): $study_games games a field for random and"
    echo "greedy, $search_games for the search at each budget (nodes a move: $search_budgets), seed 1."
    echo "The skill spread is a bot's median over random play's on the field; the last two columns"
    echo "are what buying the bonuses with the coins a game earns, and buying only the second chance,"
    echo "add to the bot's median. The survival curves (share of games still going after n moves)"
    echo "are the survival-<field>.png pictures beside this page."
    echo
    $sim --study $(ls "$tmp"/study-*.json | sort) --charts docs/balance
} >"$tmp/study.md"
cp "$tmp/study.md" docs/balance/study.md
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
echo "balance.sh: docs/balance-study.md tables, docs/balance/study.md and docs/balance/*.png regenerated" >&2
