#!/bin/sh
# The player's start-up to its first drive poll, without the banner: the
# time from exec to the first call of the interval function (the poll
# IntCD), less the time the banner's fades take in the same run (from the
# call of opening() to the next CD_GetVer(), the first call after it). The
# points are timed by the kernel through uprobes (perf probe), so the
# program is measured as shipped: no hook, no setting. Headless, real clock,
# the demo disc in the drive, SB=YES; RUNS runs, then the spread. What is
# left holds one more busy wait the program makes on purpose: ColorSet()
# calibrates the delay loop (one to two BIOS ticks), timed from its call to
# the next MouseInit(), and shown apart.
#
#   sh bench/perf_startup.sh [BUILD_DIR] [RUNS]   defaults: build 5
#
# Needs perf and permission to add uprobes (root); the probes are removed
# at the end.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/perf_common.sh"
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
binary="$build/velcora"
work=$(mktemp -d)
group=velcora_startup
cleanup() {
    perf probe -q -d "$group:*" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

symbol() { nm "$binary" | awk -v s="$1" '$2 == "T" && $3 == s { print $3 }'; }
perf probe -q -d "$group:*" 2>/dev/null || true
perf probe -q -x "$binary" --add "$group:first_poll=$(symbol _Z5IntCDv)"
perf probe -q -x "$binary" --add "$group:banner_start=$(symbol _Z7openingv)"
perf probe -q -x "$binary" --add "$group:after_banner=$(symbol _Z9CD_GetVerv)"
perf probe -q -x "$binary" --add "$group:colors_start=$(symbol _Z8ColorSetv)"
perf probe -q -x "$binary" --add "$group:after_colors=$(symbol _Z9MouseInitv)"

make_demo_folder "$work/demo" YES
printf 'wait 1000\nkey 27\n' >"$work/session"

run=1
while [ "$run" -le "$runs" ]; do
    (cd "$work/demo" && VELCORA_DISPLAY=headless VELCORA_CLOCK=real VELCORA_AUDIO=off \
        VELCORA_CD="$work/demo/disc/velcora-demo.cue" VELCORA_SCRIPT="$work/session" \
        perf record -q -o "$work/trace" -e sched:sched_process_exec -e "$group:*" -- "$binary" >/dev/null 2>&1)
    # Times in seconds: exec, the banner's start, its end, the first poll.
    perf script -i "$work/trace" -F time,event 2>/dev/null | awk '
        { t = $1 + 0; e = $2 }
        e ~ /sched_process_exec/ && !exec { exec = t }
        e ~ /banner_start/ && !start { start = t }
        e ~ /after_banner/ && start && !end { end = t }
        e ~ /colors_start/ && !colors { colors = t }
        e ~ /after_colors/ && colors && !colors_end { colors_end = t }
        e ~ /first_poll/ && !poll { poll = t }
        END {
            banner = end - start
            calibration = colors_end - colors
            printf "%.1f %.1f %.1f %.1f %.1f\n", (poll - exec) * 1000, banner * 1000, (poll - exec - banner) * 1000,
                   calibration * 1000, (poll - exec - banner - calibration) * 1000
        }' >>"$work/times"
    set -- $(tail -1 "$work/times")
    echo "run $run: exec to first poll $1 ms, banner $2 ms, start-up without the banner $3 ms" \
        "(of which ColorSet with its delay calibration $4 ms, the rest $5 ms)"
    run=$((run + 1))
done
echo "exec to first poll:            $(cut -d' ' -f1 "$work/times" | spread) ms"
echo "banner:                        $(cut -d' ' -f2 "$work/times" | spread) ms"
echo "start-up without the banner:   $(cut -d' ' -f3 "$work/times" | spread) ms"
echo "  ColorSet (delay calibration): $(cut -d' ' -f4 "$work/times" | spread) ms"
echo "  the rest:                     $(cut -d' ' -f5 "$work/times" | spread) ms"
