#!/bin/sh
# The player's processor cost with the sound card on: the player plays the
# demo disc headless on the real clock with SB=YES (a level measurement at
# every interval). After WARMUP seconds (the start-up's fades are busy waits
# of their own) the processor time it uses (user + system, from /proc) is
# measured over SECONDS and given per minute against the budget of 1.5
# CPU-seconds; then the session presses Esc.
#
#   sh bench/player_cpu.sh [BUILD_DIR] [SECONDS] [WARMUP]   defaults: build 60 10
#   SB=NO sh bench/player_cpu.sh ...                        the same without the card
#
# Exit status 1 when the budget is exceeded.
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
warmup=${3:-10}
sb=${SB:-YES}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/make_demo_files" "$work" >/dev/null
printf 'SB=%s\r\nSB_IRQ=5\r\nSB_DMA=1\r\n' "$sb" >>"$work/Velcora.ini"
printf 'wait %d\nkey 27\n' $(((warmup + seconds + 2) * 1000)) >"$work/session"

# utime + stime of the process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

cd "$work"
VELCORA_DISPLAY=headless VELCORA_CLOCK=real VELCORA_AUDIO=off BLASTER='A220 I5 D1' \
    VELCORA_CD="$work/disc/velcora-demo.cue" VELCORA_SCRIPT="$work/session" \
    "$build/velcora" >/dev/null &
player=$!
sleep "$warmup"
before=$(cpu_ticks "$player")
sleep "$seconds"
after=$(cpu_ticks "$player")
wait "$player"

awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v seconds="$seconds" -v sb="$sb" 'BEGIN {
    cpu = ticks / hz
    per_minute = cpu * 60 / seconds
    printf "player playing, SB=%s, %d s of real clock: %.2f CPU-seconds, %.2f per minute (budget 1.5)\n",
           sb, seconds, cpu, per_minute
    exit per_minute > 1.5 ? 1 : 0
}'
