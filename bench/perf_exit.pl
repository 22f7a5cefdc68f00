#!/usr/bin/perl
# How a player ends: sends it a signal, or runs a command (a key to its
# window), then watches /proc/PID/stat every half millisecond until the
# process has ended (a zombie, or gone). Prints "end MS cpu MS": the time
# from the signal or the command's return to the end, and the processor
# time (user + system of all its threads, clock ticks) spent from just
# before the signal to the end. A child of the caller's shell stays a zombie,
# with its times, until it is waited for; a process that is reaped at once
# gives the times of the last look before it went (half a millisecond).
#
#   perl bench/perf_exit.pl PID SIGNAL        e.g. TERM
#   perl bench/perf_exit.pl PID -- COMMAND...
use strict;
use warnings;
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC usleep);
use POSIX qw(sysconf _SC_CLK_TCK);

my ($pid, @how) = @ARGV;
die "usage: perl perf_exit.pl PID SIGNAL | PID -- COMMAND...\n" unless @how;
my $hz = sysconf(_SC_CLK_TCK);

# State and utime + stime, or nothing once the process is gone.
sub stat_of {
    open(my $file, '<', "/proc/$pid/stat") or return;
    my $line = <$file>;
    return unless defined $line;
    $line =~ s/^.*\) //;
    my @field = split ' ', $line;
    return ($field[0], $field[11] + $field[12]);
}

my ($state, $ticks_before) = stat_of();
die "no process $pid\n" unless defined $state;
my $ticks = $ticks_before;
my $start;
if ($how[0] eq '--') {
    shift @how;
    system(@how);
    $start = clock_gettime(CLOCK_MONOTONIC);
} else {
    $start = clock_gettime(CLOCK_MONOTONIC);
    kill $how[0], $pid;
}
for (;;) {
    my ($now_state, $now_ticks) = stat_of();
    last unless defined $now_state;
    $ticks = $now_ticks;
    last if $now_state eq 'Z' || $now_state eq 'X';
    usleep(500);
}
printf "end %.1f cpu %.0f\n", (clock_gettime(CLOCK_MONOTONIC) - $start) * 1000, ($ticks - $ticks_before) * 1000 / $hz;
