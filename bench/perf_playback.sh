#!/bin/sh
# The player's processor cost and peak memory while it plays a disc, side by
# side with a peer player (mpv, from Debian) playing the same CUE/BIN image.
# All run at once in each round, headless on the real clock, so they share
# whatever else loads the machine:
#   velcora, VELCORA_AUDIO=off, SB=YES and SB=NO (and VELCORA_AUDIO=sdl with
#   both when the machine has a sound device, /dev/snd);
#   mpv --no-video --ao=null --cdrom-device=IMAGE cdda://
# After WARMUP seconds (the player's banner fades are busy waits; mpv reads
# ahead) the CPU time (user + system of all threads, from /proc) over
# SECONDS is given per minute; the peak resident memory (VmHWM) is read at
# the end of the window. Goals: velcora below mpv in both.
#
#   sh bench/perf_playback.sh [BUILD_DIR] [SECONDS] [WARMUP] [REPEATS]   defaults: build 60 10 3
#
# Installs mpv when missing. Exit status 1 when a median misses a goal.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/perf_common.sh"
perf_arguments "${1:-}" "${2:-}" "${3:-}" "${4:-}" 60 10 3
pids=""
trap 'for p in $pids; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

if ! command -v mpv >/dev/null; then
    apt-get install -y mpv >/dev/null 2>&1 || { echo "mpv is missing and could not be installed" >&2; exit 2; }
fi

# The disc is the demo album (about 3 minutes), so the window must end
# before it does.
[ $((warmup + seconds)) -le 175 ] || { echo "WARMUP + SECONDS must stay within the disc's 3 minutes" >&2; exit 2; }

audio_outputs="off"
[ -d /dev/snd ] && audio_outputs="off sdl"
players=""
for audio in $audio_outputs; do
    for sb in YES NO; do
        name="velcora-$audio-sb$sb"
        players="$players $name"
        make_demo_folder "$work/$name" "$sb"
        printf 'wait %d\nkey 27\n' $(((warmup + seconds + 2) * 1000)) >"$work/$name/session"
    done
done
players="$players mpv"
make_demo_folder "$work/mpv" NO
image="$work/mpv/disc/velcora-demo.cue"

start() {
    case "$1" in
    mpv)
        (cd "$work/mpv" && exec mpv --no-video --ao=null --cdrom-device="$image" cdda:// >/dev/null 2>&1) & ;;
    velcora-*)
        audio=$(echo "$1" | cut -d- -f2)
        (cd "$work/$1" && VELCORA_DISPLAY=headless VELCORA_CLOCK=real VELCORA_AUDIO="$audio" \
            VELCORA_CD="$work/$1/disc/velcora-demo.cue" VELCORA_SCRIPT="$work/$1/session" \
            exec "$build/velcora" >/dev/null 2>&1) & ;;
    esac
    echo $!
}

round=1
while [ "$round" -le "$repeats" ]; do
    pids=""
    for p in $players; do pids="$pids $(start "$p")"; done
    sleep "$warmup"
    before=""
    for pid in $pids; do before="$before $(cpu_ticks "$pid")"; done
    sleep "$seconds"
    line="round $round, $seconds s:"
    set -- $before
    i=0
    for p in $players; do
        i=$((i + 1))
        pid=$(echo $pids | cut -d' ' -f$i)
        cpu=$(per_minute $(($(cpu_ticks "$pid") - $1)) "$seconds")
        rss=$(peak_rss_kb "$pid")
        shift
        echo "$cpu" >>"$work/cpu-$p"
        echo "$rss" | awk '{ printf "%.1f\n", $1 / 1024 }' >>"$work/rss-$p"
        line="$line $p $cpu CPU-s/min $(tail -1 "$work/rss-$p") MB;"
    done
    echo "$line"
    mpv_pid=$(echo $pids | awk '{ print $NF }')
    kill "$mpv_pid"
    # The players end by their session scripts; each folder's lock holds
    # until its player has ended.
    wait_gone $pids
    pids=""
    round=$((round + 1))
done

for p in $players; do
    printf '%-18s CPU-s/min: %s\n' "$p" "$(spread <"$work/cpu-$p")"
    printf '%-18s peak RSS MB: %s\n' "$p" "$(spread <"$work/rss-$p")"
done
mpv_cpu=$(median "$work/cpu-mpv")
mpv_rss=$(median "$work/rss-mpv")
status=0
for p in $players; do
    [ "$p" = mpv ] && continue
    awk -v a="$(median "$work/cpu-$p")" -v b="$mpv_cpu" 'BEGIN { exit a < b ? 0 : 1 }' || { echo "$p: CPU not below mpv's"; status=1; }
    awk -v a="$(median "$work/rss-$p")" -v b="$mpv_rss" 'BEGIN { exit a < b ? 0 : 1 }' || { echo "$p: memory not below mpv's"; status=1; }
done
exit $status
