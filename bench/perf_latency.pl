#!/usr/bin/perl
# Start, stop and seek latencies of a player, from the key to what reaches
# the sound server, and key to screen, from the key to the X server's first
# drawing on the window: keys go to the player's window through the X
# server's XTEST extension and drawing is seen through its DAMAGE extension,
# both by one running probe (x_key_probe, built by perf_window.sh), so no
# tool's start-up lies in any figure. The null sink's monitor is recorded
# in 5 ms pieces (parec), each timestamped as it arrives. The disc is the
# probe disc of perf_window.sh: track 1 a square wave of period 100
# samples, track 2 of period 40, track 3 as track 1, so every piece tells
# silence, track 1 or track 2. The recording path's own delay (a few ms) is
# in every sound figure, for every player alike.
#
#   perl bench/perf_latency.pl PROBE WINDOW_ID CYCLES PLAY STOP NEXT PREVIOUS SCREEN [X Y W H]
#
# The keys are X keysym names. Each cycle: stop (to silence), play (to
# sound), next track (to track 2's wave), previous track within its first
# second (to track 1's wave), then the SCREEN key (to the window drawn on,
# within the rectangle when given); NEXT "none" leaves the seeks out,
# SCREEN "none" the screen. Prints one line a measurement:
# "start|stop|seek|screen MS" (or "... timeout"). Needs DISPLAY and the
# sound server's environment.
use strict;
use warnings;
use IO::Handle;
use IPC::Open2;
use Time::HiRes qw(clock_gettime CLOCK_MONOTONIC);

my ($probe, $window, $cycles, $play, $stop, $next, $previous, $screen, @rectangle) = @ARGV;
die "usage: perl perf_latency.pl PROBE WINDOW_ID CYCLES PLAY STOP NEXT PREVIOUS SCREEN [X Y W H]\n"
    unless defined $screen;

my $frames = 220;             # 5 ms at 44.1 kHz
my $piece = $frames * 4;      # 16-bit stereo
my $timeout = 2.0;            # s: a measurement that waits longer failed
my $settle = 1.5;             # s between one measurement and the next key

sub now { clock_gettime(CLOCK_MONOTONIC) }

my $keys_pid = open2(my $from_probe, my $to_probe, $probe, $window, @rectangle) or die "cannot start $probe\n";
$to_probe->autoflush(1);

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

# Sends a key; returns when it left, on the monotonic clock.
sub press {
    my ($how, $key) = @_;
    print $to_probe "$how $key\n";
    my $line = <$from_probe>;
    die "the probe ended\n" unless defined $line;
    die "the probe: $line" unless $line =~ /^sent (\S+)/;
    return $1;
}

# The measurements in order: key, what it is called, the piece that ends it
# (or "screen": the probe's answer).
my @plan;
for (1 .. $cycles) {
    push @plan, [$stop, 'stop', 'silence'], [$play, 'start', 'track1'];
    push @plan, [$next, 'seek', 'track2'], [$previous, 'seek', 'track1'] unless $next eq 'none';
    push @plan, [$screen, 'screen', 'screen'] unless $screen eq 'none';
}
# Play first, so the first stop has something to stop; a player whose play
# key is its stop key (a pause toggle) plays by itself.
press('key', $play) unless $play eq $stop;
my $next_key_at = now() + 2 * $settle;
my ($pending, $pressed_at);
while (@plan || $pending) {
    if ($pending && $pending->[2] eq 'screen') {
        my $line = <$from_probe>;
        die "the probe ended\n" unless defined $line;
        print $line =~ /^screen (\S+)/ ? "screen $1\n" : "screen timeout\n";
        undef $pending;
        $next_key_at = now() + $settle;
        next;
    }
    my $got = read($record, my $data, $piece);
    last unless $got && $got == $piece;
    my $now = now();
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
        $pressed_at = press($pending->[2] eq 'screen' ? 'screen' : 'key', $pending->[0]);
    }
}
close($to_probe);
waitpid($keys_pid, 0);
close($record);
