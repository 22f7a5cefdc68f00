#!/bin/sh
# The speakers' cost and latencies on a real sound server: a private
# PulseAudio daemon with a null sink (its runtime folders in a temporary
# folder of its own, stopped at the end), nothing else playing on it.
#  1. bench_audio_latency: play to first sound (device open, and after the
#     device closed for a second of nothing), stop and seek, heard on the
#     sink's monitor.
#  2. CPU in the same rounds: velcora headless with VELCORA_AUDIO=pulse
#     (SB=YES and SB=NO) beside mpv --no-video --ao=pulse, all playing the
#     demo album; after WARMUP seconds, the CPU time over SECONDS per minute
#     of each process and of velcora's sound threads (velcora-audio, the
#     disc reader; velcora-pulse, the client library's loop).
#
#   sh bench/perf_audio.sh [BUILD_DIR] [SECONDS] [WARMUP] [REPEATS]   defaults: build 30 10 3
#
# Needs pulseaudio and pulseaudio-utils; installs mpv when missing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/perf_common.sh"
perf_arguments "${1:-}" "${2:-}" "${3:-}" "${4:-}" 30 10 3
server=""
pids=""
trap 'for p in $pids $server; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

command -v pulseaudio >/dev/null && command -v parecord >/dev/null ||
    { echo "pulseaudio and parecord are needed (apt-get install pulseaudio pulseaudio-utils)" >&2; exit 2; }
if ! command -v mpv >/dev/null; then
    apt-get install -y mpv >/dev/null 2>&1 || { echo "mpv is missing and could not be installed" >&2; exit 2; }
fi

export XDG_RUNTIME_DIR="$work/runtime" PULSE_RUNTIME_PATH="$work/runtime/pulse" HOME="$work"
mkdir -p "$PULSE_RUNTIME_PATH"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr \
    -L "module-null-sink sink_name=velcora_null" -L module-native-protocol-unix 2>"$work/server.log" &
server=$!
tries=0
until pactl info >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -le 50 ] || { echo "the PulseAudio server did not start:" >&2; cat "$work/server.log" >&2; exit 2; }
    sleep 0.1
done

echo "== latencies (ms; each an upper bound: 10 ms blocks of the monitor)"
"$build/bench/bench_audio_latency" --benchmark_format=console 2>/dev/null | grep '^BM_'

# CPU ticks of a process's threads with the given names (comm).
thread_ticks() {
    pid=$1
    shift
    total=0
    for task in /proc/"$pid"/task/*; do
        name=$(cat "$task/comm" 2>/dev/null || true)
        for want in "$@"; do
            [ "$name" = "$want" ] && total=$((total + $(cpu_ticks_of "$task/stat")))
        done
    done
    echo "$total"
}
cpu_ticks_of() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1"; }

players="velcora-sbYES velcora-sbNO mpv"
for sb in YES NO; do
    make_demo_folder "$work/velcora-sb$sb" "$sb"
    printf 'wait %d\nkey 27\n' $(((warmup + seconds + 2) * 1000)) >"$work/velcora-sb$sb/session"
done
make_demo_folder "$work/mpv" NO
image="$work/mpv/disc/velcora-demo.cue"

start() {
    case "$1" in
    mpv)
        (cd "$work/mpv" && exec mpv --no-config --no-video --ao=pulse --cdrom-device="$image" cdda:// \
            >/dev/null 2>&1) & ;;
    velcora-*)
        (cd "$work/$1" && VELCORA_DISPLAY=headless VELCORA_CLOCK=real VELCORA_AUDIO=pulse \
            VELCORA_CD="$work/$1/disc/velcora-demo.cue" VELCORA_SCRIPT="$work/$1/session" \
            exec "$build/velcora" >/dev/null 2>&1) & ;;
    esac
    echo $!
}

echo "== CPU-s/min over $seconds s after $warmup s, all three playing at once"
round=1
while [ "$round" -le "$repeats" ]; do
    pids=""
    for p in $players; do pids="$pids $(start "$p")"; done
    sleep "$warmup"
    before=""
    for pid in $pids; do before="$before $(cpu_ticks "$pid"):$(thread_ticks "$pid" velcora-audio velcora-pulse)"; done
    sleep "$seconds"
    line="round $round:"
    set -- $before
    i=0
    for p in $players; do
        i=$((i + 1))
        pid=$(echo $pids | cut -d' ' -f$i)
        all=$(per_minute $(($(cpu_ticks "$pid") - ${1%%:*})) "$seconds")
        line="$line  $p $all"
        case "$p" in velcora-*)
            sound=$(per_minute $(($(thread_ticks "$pid" velcora-audio velcora-pulse) - ${1#*:})) "$seconds")
            line="$line (sound threads $sound)" ;;
        esac
        shift
    done
    echo "$line"
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    pids=""
    round=$((round + 1))
done
