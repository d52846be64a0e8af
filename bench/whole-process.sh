#!/usr/bin/env bash
# Whole processes side by side: amortiva-cli writing a daily loan's schedule as csv (36,500
# payment rows by default) and the bare C loop (bench/bare_loop.c) writing the same rows, run
# alternately, each output to /dev/null; prints each one's median wall time and their ratio.
# Usage: bench/whole-process.sh [BUILD_DIR] [RUNS] [PAYMENTS]
#   BUILD_DIR  a Release build with amortiva-cli and bare_loop (default build-bench)
#   RUNS       runs of each (default 21)
set -euo pipefail
build=${1:-build-bench}
runs=${2:-21}
payments=${3:-36500}
cli=$build/cli/amortiva-cli
bare=$build/bench/bare_loop
for program in "$cli" "$bare"; do
    [ -x "$program" ] || { echo "no $program: build amortiva-cli and bare_loop in $build" >&2; exit 1; }
done
loan=(--amount 250000 --rate 6.75 --payments "$payments" --frequency daily --compounding daily
    --loan-start 01/15/2024 --format csv)

# Microseconds one run of the command takes, from the shell's own clock (no process to read it).
elapsed() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    echo $(( (${end/./} - ${start/./}) ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of each first, unmeasured: the files in the page cache.
"$cli" "${loan[@]}" >/dev/null
"$bare" 250000 6.75 "$payments" >/dev/null
cliTimes=() bareTimes=()
for ((k = 0; k < runs; ++k)); do
    cliTimes+=("$(elapsed "$cli" "${loan[@]}")")
    bareTimes+=("$(elapsed "$bare" 250000 6.75 "$payments")")
done
cliMedian=$(printf '%s\n' "${cliTimes[@]}" | median)
bareMedian=$(printf '%s\n' "${bareTimes[@]}" | median)
awk -v c="$cliMedian" -v b="$bareMedian" -v n="$payments" -v r="$runs" 'BEGIN {
    printf "%d daily payments as csv, median of %d alternate runs each\n", n, r
    printf "amortiva-cli  %8.2f ms\n", c / 1000
    printf "bare C loop   %8.2f ms\n", b / 1000
    printf "ratio         %8.2f\n", c / b
}'
