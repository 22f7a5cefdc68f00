# Shared by the perf_*.sh benchmarks (sourced, not run): the processor time
# and peak memory of a running process, read from /proc, and the demo folder.
# Processor time is what these benchmarks compare, never the real clock: the
# machine may be busy with other work, which stretches wall time but hardly
# the time a process itself spends on a processor.

# utime + stime of all the process's threads, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# Peak resident memory of a running process, in kB.
peak_rss_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

clock_hz() { getconf CLK_TCK; }

# The arguments of every process benchmark, BUILD_DIR SECONDS WARMUP REPEATS,
# as $build, $seconds, $warmup and $repeats; $5 to $7 are the script's own
# defaults for the last three. $work is a new folder for the run.
perf_arguments() {
    build=$(cd "${1:-build}" && pwd)
    seconds=${2:-$5}
    warmup=${3:-$6}
    repeats=${4:-$7}
    work=$(mktemp -d)
}

# CPU-seconds per minute from a tick count over SECONDS.
per_minute() { awk -v t="$1" -v hz="$(clock_hz)" -v s="$2" 'BEGIN { printf "%.3f", t / hz * 60 / s }'; }

# The demo folder (library, pictures, lyrics, two CUE/BIN discs) in $1, with
# the sound card switched by $2 (YES or NO).
make_demo_folder() {
    "$build/make_demo_files" "$1" >/dev/null
    sed -i '/^SB=/d; /^SB_IRQ=/d; /^SB_DMA=/d' "$1/Velcora.ini"
    printf 'SB=%s\r\nSB_IRQ=5\r\nSB_DMA=1\r\n' "$2" >>"$1/Velcora.ini"
}

# Waits until each process named has ended, children of this shell or not
# (a process started inside $(...) is not, and `wait` returns at once).
wait_gone() { for pid; do while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done; done; }

# The median of the numbers in file $1, one a line.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Minimum, median and maximum of numbers, one a line on stdin.
spread() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "min %.3f  median %.3f  max %.3f  (n=%d)", v[1], v[int((NR + 1) / 2)], v[NR], NR }'
}
