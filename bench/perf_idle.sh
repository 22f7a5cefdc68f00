#!/bin/sh
# The player's processor cost while it waits with the tray empty (the
# "insert a disc" state: the drive polled about 10 times a second, the
# message blinking, the level meter measuring each pass when SB=YES).
# SB=YES and SB=NO run side by side, headless on the real clock; after
# WARMUP seconds (the banner's fades are busy waits) the CPU time (user +
# system, from /proc) over SECONDS is given per minute, for each of REPEATS
# rounds, then the spread. Goal: at most 0.1 CPU-seconds a minute. Beside
# them runs the floor of that pacing: a loop that only sleeps 10 ms a turn
# (perl's select), what 100 wake-ups a second cost on this machine.
#
#   sh bench/perf_idle.sh [BUILD_DIR] [SECONDS] [WARMUP] [REPEATS]   defaults: build 60 8 3
#
# Exit status 1 when a median misses the goal.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/perf_common.sh"
perf_arguments "${1:-}" "${2:-}" "${3:-}" "${4:-}" 60 8 3
floor_pid=""
trap '[ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null; rm -rf "$work"' EXIT

for sb in YES NO; do
    make_demo_folder "$work/sb-$sb" "$sb"
    printf 'wait %d\nkey 27\n' $(((warmup + seconds + 2) * 1000)) >"$work/sb-$sb/session"
done

round=1
while [ "$round" -le "$repeats" ]; do
    pids=""
    for sb in YES NO; do
        (cd "$work/sb-$sb" && VELCORA_DISPLAY=headless VELCORA_CLOCK=real VELCORA_AUDIO=off VELCORA_CD=none \
            VELCORA_SCRIPT="$work/sb-$sb/session" exec "$build/velcora" >/dev/null) &
        pids="$pids $!"
    done
    perl -e 'select(undef, undef, undef, 0.01) while 1' &
    floor_pid=$!
    sleep "$warmup"
    set -- $pids
    yes_before=$(cpu_ticks "$1"); no_before=$(cpu_ticks "$2"); floor_before=$(cpu_ticks "$floor_pid")
    sleep "$seconds"
    yes_after=$(cpu_ticks "$1"); no_after=$(cpu_ticks "$2"); floor_after=$(cpu_ticks "$floor_pid")
    kill "$floor_pid"
    floor_pid=""
    wait
    yes=$(per_minute $((yes_after - yes_before)) "$seconds")
    no=$(per_minute $((no_after - no_before)) "$seconds")
    floor=$(per_minute $((floor_after - floor_before)) "$seconds")
    echo "$yes" >>"$work/yes"; echo "$no" >>"$work/no"; echo "$floor" >>"$work/floor"
    echo "round $round: idle, no disc, $seconds s: SB=YES $yes, SB=NO $no, 10 ms sleep loop $floor CPU-seconds a minute"
    round=$((round + 1))
done

echo "idle SB=YES: $(spread <"$work/yes") CPU-s/min (goal <= 0.1)"
echo "idle SB=NO:  $(spread <"$work/no") CPU-s/min (goal <= 0.1)"
echo "sleep loop:  $(spread <"$work/floor") CPU-s/min (100 wake-ups a second, nothing else)"
status=0
for f in yes no; do
    sort -g "$work/$f" | awk '{ v[NR] = $1 } END { exit v[int((NR + 1) / 2)] > 0.1 ? 1 : 0 }' || status=1
done
exit $status
