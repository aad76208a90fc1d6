#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz over its seed corpus for SECONDS each, at most
# PARALLEL at once. New inputs and any crash go to a scratch folder (printed), never
# into the seeds. Exit status 1 if any target found something.
# Usage: tools/fuzz/run.sh [SECONDS=15] [PARALLEL=1] [BUILD=build-fuzz]
set -u
seconds=${1:-15}
parallel=${2:-1}
build=${3:-build-fuzz}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d -t vantrel-fuzz.XXXXXX)
echo "fuzz: ${seconds}s per target, ${parallel} at once, output in $work"

run_one() {
    local name=$1
    local bin="$build/tools/fuzz/fuzz_$name"
    mkdir -p "$work/$name/corpus"
    "$bin" "$work/$name/corpus" "$here/corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/$name/" >"$work/$name/log" 2>&1
    local status=$?
    local runs cov
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$work/$name/log" | tail -1 | grep -o '[0-9]*')
    if [ $status -eq 0 ]; then
        echo "fuzz_$name: ok, ${runs:-?} runs, coverage ${cov:-?} edges"
    else
        echo "fuzz_$name: FOUND A FAULT (status $status), see $work/$name/log"
        grep -m3 -E 'ERROR|SUMMARY|runtime error' "$work/$name/log" | sed 's/^/    /'
    fi
    return $status
}

failed=0
pids=()
for src in "$here"/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    name=${name#fuzz_}
    run_one "$name" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$parallel" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit $failed
