#!/bin/sh
# The player as a user sees it: in a window on an X server, with sound
# through a sound server, side by side with a peer player (mpv) doing the
# same in the same rounds. The script starts its own X server (Xvfb on
# PERF_DISPLAY, default :91) and its own PulseAudio daemon with a null sink
# (private runtime folders), and ends both.
#
# Each round runs at once, every window on the screen and none covering
# another:
#   velcora playing the demo disc, VELCORA_AUDIO=sdl, SB=YES and SB=NO;
#   velcora waiting with no disc (VELCORA_CD=none), SB=YES and SB=NO;
#   mpv --no-config --vo=x11 --force-window=yes --ao=pulse --cdrom-device=IMAGE cdda://
# After WARMUP seconds, over SECONDS: CPU-seconds a minute (user + system of
# all threads, /proc/PID/stat), wake-ups a second (voluntary + involuntary
# context switches of all its threads, /proc/PID/task/*/status; threads that
# end within the window are not counted), threads, and the peak resident
# memory (VmHWM) at the end. Then, one player at a time, the start, stop and
# seek latencies on a probe disc (bench/perf_latency.pl).
#
#   sh bench/perf_window.sh [BUILD_DIR] [SECONDS] [WARMUP] [REPEATS] [CYCLES]   defaults: build 60 10 3 5
#
# Installs what it needs (an X server, a sound server, mpv, xdotool) when
# missing, through scripts/install-deps.sh perf. Exit status 1 when a median
# misses a goal: playing with the meter at most mpv's CPU, SB=NO at most 0.7
# of it, waiting at most 0.1 CPU-s/min, peak memory at most 30 MB.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/perf_common.sh"
perf_arguments "${1:-}" "${2:-}" "${3:-}" "${4:-}" 60 10 3
cycles=${5:-5}
display=${PERF_DISPLAY:-:91}

sh "$here/../scripts/install-deps.sh" perf

pids=""
servers=""
trap 'for p in $pids $servers; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

[ $((warmup + seconds)) -le 175 ] || { echo "WARMUP + SECONDS must stay within the demo disc's 3 minutes" >&2; exit 2; }

# --- the X server and the sound server --------------------------------------
[ -e "/tmp/.X11-unix/X${display#:}" ] && { echo "display $display is taken: set PERF_DISPLAY" >&2; exit 2; }
Xvfb "$display" -screen 0 3900x1940x24 -nolisten tcp >/dev/null 2>&1 &
servers="$servers $!"
export DISPLAY="$display"
mkdir -p "$work/runtime" "$work/pulse" "$work/home"
chmod 700 "$work/runtime" "$work/pulse"
export XDG_RUNTIME_DIR="$work/runtime" PULSE_RUNTIME_PATH="$work/pulse" PULSE_STATE_PATH="$work/pulse"
HOME="$work/home" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -L "module-null-sink sink_name=null" -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-always-sink" >"$work/pulseaudio.log" 2>&1 &
servers="$servers $!"
export PULSE_SERVER="unix:$work/pulse/native"
i=0
until xdotool getdisplaygeometry >/dev/null 2>&1 && pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -le 50 ] || { echo "the X server or the sound server did not start" >&2; cat "$work/pulseaudio.log" >&2; exit 2; }
    sleep 0.2
done
pactl set-default-sink null

# --- the players ------------------------------------------------------------
# Window places on the screen (scale 2 windows are 1280 x 960).
place_of() {
    case "$1" in
    play-sbYES) echo "0 0" ;; play-sbNO) echo "1290 0" ;;
    idle-sbYES) echo "0 975" ;; idle-sbNO) echo "1290 975" ;; *) echo "2580 0" ;;
    esac
}
players="play-sbYES play-sbNO idle-sbYES idle-sbNO mpv"
for p in $players; do
    sb=${p#*-sb}
    [ "$p" = mpv ] && sb=NO
    make_demo_folder "$work/$p" "$sb"
done
image="$work/mpv/disc/velcora-demo.cue"

start() {
    case "$1" in
    mpv)
        (cd "$work/mpv" && exec mpv --no-config --vo=x11 --force-window=yes --ao=pulse --geometry=640x480+2580+0 \
            --cdrom-device="$image" cdda:// >/dev/null 2>"$work/$1.err") & ;;
    play-*)
        (cd "$work/$1" && VELCORA_AUDIO=sdl VELCORA_CD="$work/$1/disc/velcora-demo.cue" \
            exec "$build/velcora" >/dev/null 2>"$work/$1.err") & ;;
    idle-*)
        (cd "$work/$1" && VELCORA_AUDIO=sdl VELCORA_CD=none exec "$build/velcora" >/dev/null 2>"$work/$1.err") & ;;
    esac
    echo $!
}

# The window of process $1, moved to its place. A player that shows no
# window within 30 s ends the benchmark with what it said.
place() {
    wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1) || true
    [ -n "$wid" ] || { echo "$2 (process $1) showed no window:" >&2; cat "$work/$2.err" >&2; exit 2; }
    xdotool windowmove "$wid" $(place_of "$2")
}

wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches:/ { n += $2 } END { print n + 0 }'; }
threads() { ls /proc/"$1"/task | wc -l; }

round=1
while [ "$round" -le "$repeats" ]; do
    pids=""
    for p in $players; do pids="$pids $(start "$p")"; done
    set -- $pids
    for p in $players; do place "$1" "$p"; shift; done
    sleep "$warmup"
    cpu_before=""; wake_before=""
    for pid in $pids; do cpu_before="$cpu_before $(cpu_ticks "$pid")"; wake_before="$wake_before $(wakeups "$pid")"; done
    sleep "$seconds"
    line="round $round, $seconds s:"
    i=0
    for p in $players; do
        i=$((i + 1))
        pid=$(echo $pids | cut -d' ' -f$i)
        cpu=$(per_minute $(($(cpu_ticks "$pid") - $(echo $cpu_before | cut -d' ' -f$i))) "$seconds")
        wake=$(awk -v a="$(wakeups "$pid")" -v b="$(echo $wake_before | cut -d' ' -f$i)" -v s="$seconds" \
            'BEGIN { printf "%.0f", (a - b) / s }')
        rss=$(peak_rss_kb "$pid" | awk '{ printf "%.1f", $1 / 1024 }')
        echo "$cpu" >>"$work/cpu-$p"; echo "$wake" >>"$work/wake-$p"; echo "$rss" >>"$work/rss-$p"
        line="$line $p $cpu CPU-s/min $wake wake-ups/s $(threads "$pid") threads $rss MB;"
    done
    echo "$line"
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    # Each folder's lock holds until its player has ended.
    wait_gone $pids
    pids=""
    round=$((round + 1))
done

for p in $players; do
    printf '%-11s CPU-s/min: %s\n' "$p" "$(spread <"$work/cpu-$p")"
    printf '%-11s wake-ups/s: %s\n' "$p" "$(spread <"$work/wake-$p")"
    printf '%-11s peak RSS MB: %s\n' "$p" "$(spread <"$work/rss-$p")"
done

# --- latencies on the probe disc --------------------------------------------
# Three 20 s tracks of square waves (periods 100, 40, 100 samples) that tell
# each other and silence apart in 5 ms.
probe="$work/probe"
make_demo_folder "$probe" NO
perl -e '
    for my $period (100, 40, 100) {
        my $one = pack("s<*", map { my $v = ($_ < $period / 2) ? 8000 : -8000; ($v, $v) } 0 .. $period - 1);
        my $samples = 20 * 44100;
        print $one x int($samples / $period), substr($one, 0, ($samples % $period) * 4);
    }' >"$probe/probe.bin"
printf 'FILE "probe.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:20:00\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:40:00\r\n' \
    >"$probe/probe.cue"

latencies() {
    name=$1; shift
    sleep 5  # the banner, the first poll, the sound device opened
    wid=$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    perl "$here/perf_latency.pl" "$wid" "$cycles" "$@" >"$work/latency-$name"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pids=""
    for what in start stop seek; do
        grep -q "^$what" "$work/latency-$name" || continue
        awk -v w="$what" '$1 == w && $2 != "timeout" { print $2 }' "$work/latency-$name" >"$work/latency-$name-$what"
        timeouts=$(awk -v w="$what" '$1 == w && $2 == "timeout"' "$work/latency-$name" | wc -l)
        printf '%-11s %-5s ms: %s%s\n' "$name" "$what" "$(spread <"$work/latency-$name-$what")" \
            "$([ "$timeouts" -gt 0 ] && echo "  $timeouts timed out")"
    done
}
(cd "$probe" && VELCORA_AUDIO=sdl VELCORA_CD="$probe/probe.cue" exec "$build/velcora" >/dev/null 2>&1) &
pid=$!; pids=$pid
latencies velcora Return space Right Left
(cd "$probe" && exec mpv --no-config --vo=x11 --force-window=yes --ao=pulse --cdrom-device="$probe/probe.cue" \
    cdda:// >/dev/null 2>&1) &
pid=$!; pids=$pid
# mpv's cdda:// gives no chapters to skip to: its seeks are left out.
latencies mpv space space none none

# --- goals --------------------------------------------------------------------
mpv_cpu=$(median "$work/cpu-mpv")
status=0
check() {  # name, figure, limit, what
    awk -v a="$2" -v b="$3" 'BEGIN { exit a <= b ? 0 : 1 }' || { echo "$1: $4 missed ($2 against $3)"; status=1; }
}
check play-sbYES "$(median "$work/cpu-play-sbYES")" "$mpv_cpu" "CPU at most mpv's"
check play-sbNO "$(median "$work/cpu-play-sbNO")" "$(awk -v m="$mpv_cpu" 'BEGIN { print 0.7 * m }')" "CPU at most 0.7 of mpv's"
for p in idle-sbYES idle-sbNO; do check "$p" "$(median "$work/cpu-$p")" 0.1 "waiting at most 0.1 CPU-s/min"; done
for p in play-sbYES play-sbNO idle-sbYES idle-sbNO; do check "$p" "$(median "$work/rss-$p")" 30 "peak memory at most 30 MB"; done
exit $status
