#!/bin/sh
# Runs every libFuzzer program of BUILD/fuzz for SECONDS seconds, JOBS at a
# time, each over a copy of its seed corpus (new inputs go to the copy, the
# tree's corpus stays as it is). Findings land in BUILD/fuzz/findings/NAME/;
# each run's log is BUILD/fuzz/NAME.log. Prints each fuzzer's final line
# (executions, coverage) and fails when any fuzzer found something.
# The harnesses move into a private folder, so every path given is absolute.
# usage: fuzz/run.sh BUILD SECONDS JOBS
set -u
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out="$build/fuzz"
status=0

run_one() {
    name=$1
    work="$out/work/$name"
    findings="$out/findings/$name"
    rm -rf "$work" "$findings"
    mkdir -p "$work" "$findings"
    cp "$source_dir/fuzz/corpus/$name"/* "$work"/
    LSAN_OPTIONS="suppressions=$source_dir/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 \
        "$out/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" "$work" > "$out/$name.log" 2>&1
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
    rate=$(grep -E '^stat::average_exec_per_sec' "$out/$name.log" | awk '{print $2}')
    printf '%-10s %s  exec/s(avg) %s\n' "$name" "$final" "${rate:-?}"
    if ls "$out/findings/$name"/* > /dev/null 2>&1; then
        echo "$name: FINDINGS in $out/findings/$name (log $out/$name.log)"
        status=1
    fi
done
exit $status
