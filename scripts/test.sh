#!/usr/bin/env bash
# Builds and runs every test twice: once normally, once under ASan and UBSan.
# Prints one line per run and ends with the line "N passed, N failed" summed over both runs
# (CI reads that line). The whole output of the builds and tests goes to build/test.log, each
# run's ctest output also to build/<preset>/ctest.log; VERBOSE=1 shows it all as it runs.
# JOBS=N sets the build's parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

mkdir -p build
log=build/test.log
: >"$log"
jobs=${JOBS:-$(nproc)}
verbose=${VERBOSE:-0}
# Make's "Entering directory" lines say nothing here.
export MAKEFLAGS=--no-print-directory

# Tests must not need a sound card, and never reach the developer's screen: a test that opens a
# window starts an X display of its own.
export SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

passed=0
failed=0
status=0

# Runs a command with its output appended to the file and the main log (and shown with
# VERBOSE=1); returns the command's status.
run_logged() {
    local file=$1
    shift
    local rc=0
    if [[ $verbose == 1 ]]; then
        "$@" 2>&1 | tee -a "$file" || rc=${PIPESTATUS[0]}
    else
        "$@" >>"$file" 2>&1 || rc=$?
    fi
    [[ $file == "$log" ]] || cat "$file" >>"$log"
    return "$rc"
}

# Seconds as "1 min 5 s" or "42 s".
duration() {
    local s=$1
    if ((s >= 60)); then echo "$((s / 60)) min $((s % 60)) s"; else echo "$s s"; fi
}

# Configures, builds and tests one preset, adding its counts to the totals.
# A run whose ctest summary cannot be read counts as one failed or passed suite.
run_preset() {
    local preset=$1
    local ctest_log="build/$preset/ctest.log"
    local tmp="$PWD/build/$preset/tmp"
    local start=$SECONDS rc=0 line f total leftovers

    echo "== $preset: configure and build" >>"$log"
    if ! run_logged "$log" cmake --preset "$preset" ||
        ! run_logged "$log" cmake --build --preset "$preset" -j "$jobs"; then
        echo "$preset: the build failed; see $log"
        grep -E 'error|Error' "$log" | tail -n 5 | sed 's/^/  /' || true
        failed=$((failed + 1))
        status=1
        return
    fi

    # The tests' temporary folders go to a folder of this run's own, which must be empty after.
    rm -rf "$tmp"
    mkdir -p "$tmp"
    echo "== $preset: ctest" >>"$log"
    : >"$ctest_log"
    TMPDIR=$tmp run_logged "$ctest_log" ctest --preset "$preset" || rc=$?
    if ((rc != 0)); then
        status=1
    fi

    line=$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$ctest_log" | tail -n 1 || true)
    if [[ $line =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
        f=${BASH_REMATCH[1]}
        total=${BASH_REMATCH[2]}
        passed=$((passed + total - f))
        failed=$((failed + f))
        # ctest failed for a reason its counts do not show; never report that as clean.
        if ((rc != 0 && f == 0)); then
            failed=$((failed + 1))
        fi
        echo "$preset: $((total - f)) of $total tests passed ($(duration $((SECONDS - start))))"
    elif ((rc == 0)); then
        passed=$((passed + 1))
        echo "$preset: ctest passed without a summary ($(duration $((SECONDS - start))))"
    else
        failed=$((failed + 1))
        echo "$preset: ctest failed without a summary; see $ctest_log"
    fi
    # ctest lists the failed tests after this line, one an indented line.
    if grep -q 'The following tests FAILED:' "$ctest_log"; then
        sed -n '/The following tests FAILED:/,$p' "$ctest_log" | grep -E '^[[:space:]]+[0-9]+ - ' |
            sed -E 's/^[[:space:]]+[0-9]+ - /  failed: /'
        echo "  the tests' output: $ctest_log"
    fi

    leftovers=$(ls -A "$tmp")
    if [[ -n $leftovers ]]; then
        echo "$preset: tests left temporary files behind:" $leftovers
        failed=$((failed + 1))
        status=1
    fi
    rm -rf "$tmp"
}

echo "Building and testing the presets default and asan; the full log is $log"
run_preset default

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# SDL keeps a D-Bus buffer for the life of the process; nothing of ours is suppressed.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_preset asan

echo "$passed passed, $failed failed"
exit "$status"
