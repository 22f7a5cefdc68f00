#!/bin/sh
# Runs every libFuzzer program of BUILD/fuzz for SECONDS seconds, JOBS at a
# time, each over a copy of its seed corpus (new inputs go to the copy, the
# tree's corpus stays as it is). Findings land in BUILD/fuzz/findings/NAME/;
# each run's log is BUILD/fuzz/NAME.log. Prints each fuzzer's final line
# (executions, coverage) and fails when any fuzzer found something.
# The harnesses move into a private folder, so every path given is absolute.
#
# Each fuzzer runs in rounds of at most SEGMENT seconds (FUZZ_SEGMENT_SECONDS,
# default 120), each round a fresh process over the corpus the rounds before
# it grew, until SECONDS have passed or a round finds something. libcue keeps
# about 2.5 KB of every sheet it fails to parse and gives us no way to free
# it (the leak is suppressed for LSan, see tests/lsan.supp), so one process
# would reach the memory limit after some 440 s; the rounds free it, and the
# limit still catches a leak or a runaway allocation of our own.
# usage: fuzz/run.sh BUILD SECONDS JOBS
set -u
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
segment=${FUZZ_SEGMENT_SECONDS:-120}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out="$build/fuzz"
status=0

run_one() {
    name=$1
    work="$out/work/$name"
    findings="$out/findings/$name"
    rm -rf "$work" "$findings" "$out/$name.log"
    mkdir -p "$work" "$findings"
    cp "$source_dir/fuzz/corpus/$name"/* "$work"/
    left=$seconds
    while [ "$left" -gt 0 ]; do
        round=$(( left < segment ? left : segment ))
        LSAN_OPTIONS="suppressions=$source_dir/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
            "$out/fuzz_$name" -max_total_time="$round" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$findings/" "$work" >> "$out/$name.log" 2>&1 || break
        left=$((left - round))
    done
}

names=$(for f in "$out"/fuzz_*; do [ -x "$f" ] && basename "$f" | sed 's/^fuzz_//'; done)
running=0
for name in $names; do
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

for name in $names; do
    final=$(grep -E '^#[0-9]+' "$out/$name.log" | tail -n 1)
    # Over all rounds: executions / seconds.
    rate=$(awk '/^stat::number_of_executed_units:/ {units = $2; runs += units}
                /^stat::average_exec_per_sec:/ && $2 > 0 {time += units / $2}
                END {if (time > 0) printf "%d", runs / time}' "$out/$name.log")
    printf '%-10s %s  exec/s(avg) %s\n' "$name" "$final" "${rate:-?}"
    if ls "$out/findings/$name"/* > /dev/null 2>&1; then
        echo "$name: FINDINGS in $out/findings/$name (log $out/$name.log)"
        status=1
    fi
done
exit $status
