#!/usr/bin/env bash
# Builds and runs every test twice: once normally, once under ASan and UBSan.
# Ends with a line "N passed, N failed" summed over both runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

# Tests must not need a sound card.
export SDL_AUDIODRIVER=dummy

# Some tests open a real window; give them a virtual screen when there is none.
ctest_cmd=(ctest)
if [[ -z ${DISPLAY:-} ]] && command -v xvfb-run >/dev/null 2>&1; then
    ctest_cmd=(xvfb-run -a -s "-screen 0 1280x1024x24" ctest)
fi

passed=0
failed=0
status=0

# Configures, builds and tests one preset, adding its counts to the totals.
# A run whose ctest summary cannot be read counts as one failed or passed suite.
run_preset() {
    local preset=$1
    local log="build/$preset/ctest.log"
    local rc line f total

    if ! cmake --preset "$preset" || ! cmake --build --preset "$preset" -j "$(nproc)"; then
        echo "test.sh: build of preset $preset failed" >&2
        failed=$((failed + 1))
        status=1
        return
    fi

    if "${ctest_cmd[@]}" --preset "$preset" 2>&1 | tee "$log"; then rc=0; else rc=$?; fi
    if ((rc != 0)); then
        status=1
    fi

    line=$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        f=${BASH_REMATCH[1]}
        total=${BASH_REMATCH[2]}
        passed=$((passed + total - f))
        failed=$((failed + f))
        # ctest failed for a reason its counts do not show; never report that as clean.
        if ((rc != 0 && f == 0)); then
            failed=$((failed + 1))
        fi
    elif ((rc == 0)); then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
}

run_preset default

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# SDL keeps a D-Bus buffer for the life of the process; nothing of ours is suppressed.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_preset asan

echo "$passed passed, $failed failed"
exit "$status"
