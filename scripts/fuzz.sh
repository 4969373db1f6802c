#!/usr/bin/env bash
# Builds the fuzz targets (preset `fuzz`: clang's libFuzzer under ASan and UBSan); for each,
# replays every saved reproducer in tests/fuzz/regressions/<target>, then fuzzes for a bounded
# time from a copy of its seed corpus. Prints one result line per target and ends with
# "fuzz: N passed, N failed"; the exit status is non-zero when any target crashed, hung, leaked,
# or drew a sanitizer report.
#
#   scripts/fuzz.sh [--seconds N] [TARGET...]     (default 30 s each, every target)
#
# Inputs that fail are kept in build/fuzz/artifacts; the full output of each run is in
# build/fuzz/logs/TARGET.log. The fuzzer's own random seed is VEXALON_FUZZ_SEED (default 1, so a
# run makes the same inputs in the same order; 0 picks a new seed each run).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
targets=()
while (($#)); do
    case $1 in
        --seconds)
            seconds=${2:?--seconds needs a number}
            shift 2
            ;;
        -h | --help)
            sed -n '2,14p' "$0"
            exit 0
            ;;
        *)
            targets+=("$1")
            shift
            ;;
    esac
done
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
    echo "fuzz.sh: --seconds needs a whole number of at least 1, not '$seconds'" >&2
    exit 2
fi
all_targets=(saved_game preferences statistics tutorial layout scenario_script png)
if ((${#targets[@]} == 0)); then
    targets=("${all_targets[@]}")
fi

scripts/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${VEXALON_JOBS:-$(nproc)}"

bin=build/fuzz/tests/fuzz
logs=build/fuzz/logs
artifacts=build/fuzz/artifacts
mkdir -p "$logs" "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/vexalon-fuzz-corpus.XXXXXX")
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The game never needs a sound card or a display here; keep SDL from looking for one.
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

passed=0
failed=0
for target in "${targets[@]}"; do
    exe=$bin/fuzz_$target
    seeds=tests/fuzz/corpus/$target
    log=$logs/$target.log
    if [[ ! -x $exe || ! -d $seeds ]]; then
        echo "fuzz $target: FAILED, no such target (targets: ${all_targets[*]})"
        failed=$((failed + 1))
        continue
    fi
    : >"$log"
    ok=1
    # The saved reproducers first: each must now pass on its own.
    regressions=(tests/fuzz/regressions/"$target"/*)
    if [[ -e ${regressions[0]} ]]; then
        if ! "$exe" -timeout=20 "${regressions[@]}" >>"$log" 2>&1; then
            ok=0
        fi
    fi
    # New inputs go to a scratch folder; the seed corpus in the tree stays as it is.
    mkdir -p "$work/$target"
    dict=()
    if [[ -f tests/fuzz/dict/$target.dict ]]; then
        dict=(-dict="tests/fuzz/dict/$target.dict")
    fi
    if ((ok)) && ! "$exe" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 -seed="${VEXALON_FUZZ_SEED:-1}" -artifact_prefix="$artifacts/$target-" "${dict[@]}" \
        "$work/$target" "$seeds" >>"$log" 2>&1; then
        ok=0
    fi
    runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -n 1 || true)
    if ((ok)); then
        echo "fuzz $target: clean, ${runs:-0} inputs in ${seconds} s"
        passed=$((passed + 1))
    else
        echo "fuzz $target: FAILED; the report (full output in $log):"
        grep -E -A 30 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|==[0-9]+==|Test unit written' "$log" | head -n 60 | sed 's/^/    /'
        failed=$((failed + 1))
    fi
done

echo "fuzz: $passed passed, $failed failed"
((failed == 0))
