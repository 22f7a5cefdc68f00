#!/bin/sh
# The player as a user's desktop pays for it: in a window on an X server,
# with sound through a sound server, side by side with a peer player (mpv)
# doing the same in the same rounds. Every player gets an X server (Xvfb)
# and a PulseAudio daemon with a null sink of its own (private runtime
# folders), so what each server spends is that player's doing.
#
# Each round runs at once:
#   play-sbYES, play-sbNO   velcora playing the demo disc, VELCORA_AUDIO=sdl
#                           (PulseAudio when a server answers), SB=YES / SB=NO;
#   mpv                     mpv --no-config --vo=x11 --force-window=yes --ao=pulse
#                           --cdrom-device=IMAGE cdda:// on the same disc;
#   idle-sbYES, idle-sbNO   velcora waiting with no disc (VELCORA_CD=none);
#   mpv-idle                mpv --idle=yes --force-window=yes, waiting in its window;
#   old-*                   with PERF_COMPARE=BUILD_DIR, the four velcora
#                           players again on that build (before and after in
#                           the same rounds).
# After WARMUP seconds, over SECONDS: CPU-seconds a minute of the player,
# its X server and its sound server, and their sum (the scheduler's own
# sum of all threads, /proc/PID/task/*/schedstat, nanoseconds; a thread
# that ends within the window is not counted); wake-ups a second of the
# player (voluntary context switches of all its threads, and all of them);
# and the peak resident memory (VmHWM) at the end. Then each player ends:
# idle-sbYES (and old-idle-sbYES) by Esc, the closing effect, the others by
# SIGTERM; the time to the end and the CPU spent on the way
# (bench/perf_exit.pl). Last, one player at a time on a probe disc, key to
# sound (start, stop, seek) and key to screen (velcora: Home, the repeat
# button's new icon; mpv: o, its progress bar), keys sent and drawing seen
# in the X server by x_key_probe (bench/perf_latency.pl).
#
#   sh bench/perf_window.sh [BUILD_DIR] [SECONDS] [WARMUP] [REPEATS] [CYCLES]   defaults: build 60 10 3 5
#
# PERF_DISPLAY is the first display number used (default :91; one a player
# from there). Installs what it needs (X server, sound server, mpv,
# xdotool, the probe's X libraries) when missing, through
# scripts/install-deps.sh perf. Exit status 1 when a median misses a goal:
# playing with the meter, the desktop's sum at most 0.6 of mpv's (SB=NO 0.3);
# waiting at most 0.02 CPU-s/min and 3 voluntary wake-ups a second; SIGTERM
# to the end at most 100 ms with at most 50 ms of CPU; the closing effect
# at most 10 % of a core; peak memory at most 30 MB; key to sound at most
# 10 ms, key to screen at most 20 ms.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/perf_common.sh"
perf_arguments "${1:-}" "${2:-}" "${3:-}" "${4:-}" 60 10 3
cycles=${5:-5}
first_display=${PERF_DISPLAY:-:91}
first_display=${first_display#:}
compare=""
[ -n "${PERF_COMPARE:-}" ] && compare=$(cd "$PERF_COMPARE" && pwd)

sh "$here/../scripts/install-deps.sh" perf

pids=""
servers=""
trap 'for p in $pids $servers; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

[ $((warmup + seconds)) -le 175 ] || { echo "WARMUP + SECONDS must stay within the demo disc's 3 minutes" >&2; exit 2; }

probe="$work/x_key_probe"
cc -O2 -o "$probe" "$here/probes/x_key_probe.c" -lX11 -lXdamage -lXfixes -lXtst

players="play-sbYES play-sbNO mpv idle-sbYES idle-sbNO mpv-idle"
[ -n "$compare" ] && players="$players old-play-sbYES old-play-sbNO old-idle-sbYES old-idle-sbNO"

# --- an X server and a sound server for each player -------------------------
# Each player's environment is in $work/env-NAME, sourced in a subshell.
n=0
for p in $players; do
    display=$((first_display + n))
    n=$((n + 1))
    [ -e "/tmp/.X11-unix/X$display" ] && { echo "display :$display is taken: set PERF_DISPLAY" >&2; exit 2; }
    Xvfb ":$display" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$work/xpid-$p"
    servers="$servers $!"
    s="$work/servers-$p"
    mkdir -p "$s/runtime" "$s/pulse" "$s/home"
    chmod 700 "$s/runtime" "$s/pulse"
    cat >"$work/env-$p" <<EOF
export DISPLAY=:$display XDG_RUNTIME_DIR=$s/runtime PULSE_RUNTIME_PATH=$s/pulse PULSE_STATE_PATH=$s/pulse
export PULSE_SERVER=unix:$s/pulse/native VELCORA_SCALE=2
EOF
    (. "$work/env-$p"; HOME="$s/home" exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        --use-pid-file=no -L "module-null-sink sink_name=null" -L "module-native-protocol-unix auth-anonymous=1" \
        -L "module-always-sink" >"$s/pulseaudio.log" 2>&1) &
    echo $! >"$work/apid-$p"
    servers="$servers $!"
done
for p in $players; do
    i=0
    until (. "$work/env-$p"; xdotool getdisplaygeometry && pactl info) >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -le 50 ] || { echo "the servers of $p did not start" >&2; cat "$work/servers-$p/pulseaudio.log" >&2; exit 2; }
        sleep 0.2
    done
    (. "$work/env-$p"; pactl set-default-sink null)
done

# --- the players ------------------------------------------------------------
for p in $players; do
    case "$p" in
    mpv*) make_demo_folder "$work/$p" NO ;;
    *) make_demo_folder "$work/$p" "${p##*-sb}" ;;
    esac
done

start() {
    (
        . "$work/env-$1"
        bin="$build"
        case "$1" in old-*) bin="$compare" ;; esac
        cd "$work/$1"
        case "$1" in
        mpv) exec mpv --no-config --vo=x11 --force-window=yes --ao=pulse --geometry=640x480+0+0 \
                --cdrom-device="$work/mpv/disc/velcora-demo.cue" cdda:// >/dev/null 2>"$work/$1.err" ;;
        mpv-idle) exec mpv --no-config --vo=x11 --force-window=yes --idle=yes --ao=pulse --geometry=640x480+0+0 \
                >/dev/null 2>"$work/$1.err" ;;
        *play-*) VELCORA_AUDIO=sdl VELCORA_CD="$work/$1/disc/velcora-demo.cue" exec "$bin/velcora" >/dev/null 2>"$work/$1.err" ;;
        *idle-*) VELCORA_AUDIO=sdl VELCORA_CD=none exec "$bin/velcora" >/dev/null 2>"$work/$1.err" ;;
        esac
    ) &
}

# The window of process $1 (player $2); a player that shows none within 30 s
# ends the benchmark with what it said.
window_of() {
    wid=$(. "$work/env-$2"; timeout 30 xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1) || true
    [ -n "$wid" ] || { echo "$2 (process $1) showed no window:" >&2; cat "$work/$2.err" >&2; exit 2; }
    echo "$wid"
}

# Nanoseconds on a processor, all live threads of process $1.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
# Context switches of all threads: voluntary, and voluntary + involuntary.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^voluntary_ctxt_switches:/ { v += $2 } /ctxt_switches:/ { n += $2 } END { print v + 0, n + 0 }'
}
ns_per_minute() { awk -v a="$1" -v b="$2" -v s="$seconds" 'BEGIN { printf "%.4f", (a - b) / 1e9 * 60 / s }'; }
per_second() { awk -v a="$1" -v b="$2" -v s="$seconds" 'BEGIN { printf "%.1f", (a - b) / s }'; }
record() { echo "$2" >>"$work/$1"; }

round=1
while [ "$round" -le "$repeats" ]; do
    pids=""
    # Started from this shell, so that each stays a zombie, with its times,
    # until it is waited for.
    for p in $players; do
        start "$p"
        pids="$pids $!"
        echo $! >"$work/pid-$p"
    done
    for p in $players; do window_of "$(cat "$work/pid-$p")" "$p" >"$work/wid-$p"; done
    sleep "$warmup"
    for p in $players; do
        pid=$(cat "$work/pid-$p")
        echo "$(cpu_ns "$pid") $(cpu_ns "$(cat "$work/xpid-$p")") $(cpu_ns "$(cat "$work/apid-$p")") $(switches "$pid")" \
            >"$work/before-$p"
    done
    sleep "$seconds"
    echo "round $round, $seconds s (CPU-s/min: player + X server + sound server = desktop; wake-ups/s voluntary/all):"
    for p in $players; do
        pid=$(cat "$work/pid-$p")
        set -- $(cat "$work/before-$p")
        own=$(ns_per_minute "$(cpu_ns "$pid")" "$1")
        x=$(ns_per_minute "$(cpu_ns "$(cat "$work/xpid-$p")")" "$2")
        sound=$(ns_per_minute "$(cpu_ns "$(cat "$work/apid-$p")")" "$3")
        voluntary_before=$4 all_before=$5
        set -- $(switches "$pid")
        voluntary=$(per_second "$1" "$voluntary_before")
        all=$(per_second "$2" "$all_before")
        desktop=$(awk -v a="$own" -v b="$x" -v c="$sound" 'BEGIN { printf "%.4f", a + b + c }')
        rss=$(peak_rss_kb "$pid" | awk '{ printf "%.1f", $1 / 1024 }')
        record "cpu-$p" "$own"; record "x-$p" "$x"; record "sound-$p" "$sound"; record "desktop-$p" "$desktop"
        record "wake-$p" "$voluntary"; record "wakeall-$p" "$all"; record "rss-$p" "$rss"
        printf '  %-15s %s + %s + %s = %s CPU-s/min, %s/%s wake-ups/s, %s threads, %s MB\n' "$p" "$own" "$x" "$sound" \
            "$desktop" "$voluntary" "$all" "$(ls /proc/"$pid"/task | wc -l)" "$rss"
    done
    # The end: Esc and its closing effect for the waiting players with the
    # meter, SIGTERM for every other.
    for p in $players; do
        pid=$(cat "$work/pid-$p")
        case "$p" in
        *idle-sbYES)
            x_before=$(cpu_ns "$(cat "$work/xpid-$p")")
            end=$(. "$work/env-$p"; perl "$here/perf_exit.pl" "$pid" -- sh -c "echo 'key Escape' | '$probe' $(cat "$work/wid-$p") >/dev/null")
            x_ms=$(awk -v a="$(cpu_ns "$(cat "$work/xpid-$p")")" -v b="$x_before" 'BEGIN { printf "%.0f", (a - b) / 1e6 }')
            set -- $end
            record "esc-$p" "$2"; record "esccpu-$p" "$4"
            share=$(awk -v t="$2" -v c="$4" 'BEGIN { printf "%.3f", (t > 0 ? c / t : 0) }')
            record "escshare-$p" "$share"
            echo "  $p: Esc to the end $2 ms, $4 ms CPU ($share of a core), its X server $x_ms ms" ;;
        *)
            set -- $(perl "$here/perf_exit.pl" "$pid" TERM)
            record "term-$p" "$2"; record "termcpu-$p" "$4"
            echo "  $p: SIGTERM to the end $2 ms, $4 ms CPU" ;;
        esac
    done
    # Each folder's lock holds until its player has ended.
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    pids=""
    round=$((round + 1))
done

summary() {  # NAME, what, file prefix
    [ -s "$work/$3-$1" ] && printf '%-15s %-22s %s\n' "$1" "$2" "$(spread <"$work/$3-$1")"
    return 0
}
for p in $players; do
    summary "$p" "CPU-s/min, player:" cpu
    summary "$p" "CPU-s/min, X server:" x
    summary "$p" "CPU-s/min, sound:" sound
    summary "$p" "CPU-s/min, desktop:" desktop
    summary "$p" "voluntary wake-ups/s:" wake
    summary "$p" "all wake-ups/s:" wakeall
    summary "$p" "peak RSS MB:" rss
    summary "$p" "SIGTERM to end, ms:" term
    summary "$p" "SIGTERM CPU, ms:" termcpu
    summary "$p" "Esc to end, ms:" esc
    summary "$p" "Esc CPU, ms:" esccpu
    summary "$p" "Esc, share of a core:" escshare
done
for p in play-sbYES play-sbNO; do
    awk -v a="$(median "$work/desktop-$p")" -v b="$(median "$work/desktop-mpv")" -v p="$p" \
        'BEGIN { printf "%-15s desktop against mpv\x27s, medians: %.2f\n", p, (b > 0 ? a / b : 0) }'
done

# --- latencies on the probe disc --------------------------------------------
# Three 20 s tracks of square waves (periods 100, 40, 100 samples) that tell
# each other and silence apart in 5 ms.
disc="$work/probe"
make_demo_folder "$disc" NO
perl -e '
    for my $period (100, 40, 100) {
        my $one = pack("s<*", map { my $v = ($_ < $period / 2) ? 8000 : -8000; ($v, $v) } 0 .. $period - 1);
        my $samples = 20 * 44100;
        print $one x int($samples / $period), substr($one, 0, ($samples % $period) * 4);
    }' >"$disc/probe.bin"
printf 'FILE "probe.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:20:00\r\n  TRACK 03 AUDIO\r\n    INDEX 01 00:40:00\r\n' \
    >"$disc/probe.cue"

latencies() {  # name, servers of, keys...
    name=$1 servers_of=$2
    shift 2
    sleep 5  # the banner, the first poll, the sound device opened
    wid=$(window_of "$pid" "$servers_of")
    (. "$work/env-$servers_of"; perl "$here/perf_latency.pl" "$probe" "$wid" "$cycles" "$@") >"$work/latency-$name"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pids=""
    for what in start stop seek screen; do
        grep -q "^$what" "$work/latency-$name" || continue
        awk -v w="$what" '$1 == w && $2 != "timeout" { print $2 }' "$work/latency-$name" >"$work/latency-$name-$what"
        timeouts=$(awk -v w="$what" '$1 == w && $2 == "timeout"' "$work/latency-$name" | wc -l)
        printf '%-11s %-6s ms: %s%s\n' "$name" "$what" "$(spread <"$work/latency-$name-$what")" \
            "$([ "$timeouts" -gt 0 ] && echo "  $timeouts timed out")"
    done
}
# The repeat button at scale 2: (541, 174)-(605, 206) on the screen.
(. "$work/env-play-sbNO"; cd "$disc" && VELCORA_AUDIO=sdl VELCORA_CD="$disc/probe.cue" exec "$build/velcora" >/dev/null 2>&1) &
pid=$!
pids=$pid
latencies velcora play-sbNO Return space Right Left Home 1082 348 130 66
(. "$work/env-mpv"; cd "$disc" && exec mpv --no-config --vo=x11 --force-window=yes --ao=pulse --geometry=640x480+0+0 \
    --cdrom-device="$disc/probe.cue" cdda:// >/dev/null 2>&1) &
pid=$!
pids=$pid
# mpv's cdda:// gives no chapters to skip to: its seeks are left out.
latencies mpv mpv space space none none o

# --- goals --------------------------------------------------------------------
status=0
check() {  # name, figure, limit, what
    awk -v a="$2" -v b="$3" 'BEGIN { exit a <= b ? 0 : 1 }' || { echo "$1: $4 missed ($2 against $3)"; status=1; }
}
mpv_desktop=$(median "$work/desktop-mpv")
check play-sbYES "$(median "$work/desktop-play-sbYES")" "$(awk -v m="$mpv_desktop" 'BEGIN { print 0.6 * m }')" \
    "the desktop at most 0.6 of mpv's"
check play-sbNO "$(median "$work/desktop-play-sbNO")" "$(awk -v m="$mpv_desktop" 'BEGIN { print 0.3 * m }')" \
    "the desktop at most 0.3 of mpv's"
for p in idle-sbYES idle-sbNO; do
    check "$p" "$(median "$work/cpu-$p")" 0.02 "waiting at most 0.02 CPU-s/min"
    check "$p" "$(median "$work/wake-$p")" 3 "waiting at most 3 wake-ups a second"
done
for p in play-sbYES play-sbNO idle-sbNO; do
    check "$p" "$(median "$work/term-$p")" 100 "SIGTERM to the end within 100 ms"
    check "$p" "$(median "$work/termcpu-$p")" 50 "SIGTERM to the end with at most 50 ms of CPU"
done
check idle-sbYES "$(median "$work/escshare-idle-sbYES")" 0.1 "the closing effect at most 10 % of a core"
for p in play-sbYES play-sbNO idle-sbYES idle-sbNO; do check "$p" "$(median "$work/rss-$p")" 30 "peak memory at most 30 MB"; done
for what in start stop seek; do
    [ -s "$work/latency-velcora-$what" ] && check velcora "$(median "$work/latency-velcora-$what")" 10 "key to sound ($what) within 10 ms"
done
[ -s "$work/latency-velcora-screen" ] && check velcora "$(median "$work/latency-velcora-screen")" 20 "key to screen within 20 ms"
exit $status
