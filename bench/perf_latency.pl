#!/usr/bin/perl
# Start, stop and seek latencies of a player, from the key to what reaches
# the sound server: the null sink's monitor is recorded in 5 ms pieces
# (parec), each timestamped as it arrives, while keys go to the player's
# window (xdotool). The disc is the probe disc of perf_window.sh: track 1 a
# square wave of period 100 samples, track 2 of period 40, track 3 as track
# 1, so every piece tells silence, track 1 or track 2. The recording path's
# own delay (a few ms) is in every figure, for every player alike.
#
#   perl bench/perf_latency.pl WINDOW_ID CYCLES PLAY STOP NEXT PREVIOUS
#
# The keys are xdotool key names. Each cycle: stop (to silence), play (to
# sound), next track (to track 2's wave), previous track within its first
# second (to track 1's wave); NEXT "none" leaves the seeks out. Prints one line a measurement:
# "start|stop|seek MS" (or "... timeout"). Needs DISPLAY and the sound
# server's environment.
use strict;
use warnings;
use Time::HiRes qw(time sleep);

my ($window, $cycles, $play, $stop, $next, $previous) = @ARGV;
die "usage: perl perf_latency.pl WINDOW_ID CYCLES PLAY STOP NEXT PREVIOUS\n" unless defined $previous;

my $frames = 220;             # 5 ms at 44.1 kHz
my $piece = $frames * 4;      # 16-bit stereo
my $timeout = 2.0;            # s: a measurement that waits longer failed
my $settle = 1.0;             # s between one measurement and the next key

open(my $record, '-|', 'parec --device=null.monitor --raw --format=s16le --rate=44100 --channels=2 '
     . '--latency-msec=5 2>/dev/null') or die "cannot start parec: $!\n";
binmode($record);

# Silence, or which track's wave: by the left channel's sign changes in the
# piece (period 100: about 4, period 40: about 11).
sub kind {
    my @left = (unpack('s<*', $_[0]))[map { $_ * 2 } 0 .. $frames - 1];
    my ($peak, $changes) = (0, 0);
    for my $i (0 .. $#left) {
        my $v = abs($left[$i]);
        $peak = $v if $v > $peak;
        $changes++ if $i && (($left[$i] < 0) != ($left[$i - 1] < 0));
    }
    return 'silence' if $peak < 64;
    return 'track2' if $changes >= 8;
    return 'track1' if $changes >= 2;
    return 'unclear';
}

sub press {
    system('xdotool', 'windowfocus', '--sync', $window);
    my $at = time;
    system('xdotool', 'key', $_[0]);
    return $at;
}

# The measurements in order: key, what it is called, the piece that ends it.
my @plan;
for (1 .. $cycles) {
    push @plan, [$stop, 'stop', 'silence'], [$play, 'start', 'track1'];
    push @plan, [$next, 'seek', 'track2'], [$previous, 'seek', 'track1'] unless $next eq 'none';
}
# Play first, so the first stop has something to stop.
press($play);
my $next_key_at = time + 2 * $settle;
my ($pending, $pressed_at);
while (@plan || $pending) {
    my $got = read($record, my $data, $piece);
    last unless $got && $got == $piece;
    my $now = time;
    if ($pending) {
        if (kind($data) eq $pending->[2]) {
            printf "%s %.1f\n", $pending->[1], ($now - $pressed_at) * 1000;
            undef $pending;
            $next_key_at = $now + $settle;
        } elsif ($now - $pressed_at > $timeout) {
            print "$pending->[1] timeout\n";
            undef $pending;
            $next_key_at = $now + $settle;
        }
    } elsif ($now >= $next_key_at) {
        $pending = shift @plan;
        $pressed_at = press($pending->[0]);
    }
}
close($record);
