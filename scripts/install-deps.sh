#!/bin/sh
# Installs the Debian packages the build, the tests, the manual pages and the
# benchmarks need; `install-deps.sh perf` also those of the window benchmark.
# Only what is missing is installed; apt-get runs only when something is.
# A package another apt run is still setting up is waited for, and one left
# unfinished by an interrupted run is finished, not reported as missing.
set -eu

# One package a line, so that a new dependency is one more line in its list.

# To build and run the programs.
BUILD_PACKAGES="
build-essential
cmake
pkg-config
libsdl2-dev
libx11-dev
libxext-dev
libcue-dev
libsndfile1-dev
libcdio-dev
libcdio-paranoia-dev
libsamplerate0-dev
libmpg123-dev
libflac-dev
libuchardet-dev
libtag1-dev
libpulse-dev
libasound2-dev
libpng-dev
libsystemd-dev
unifont
libcurl4-openssl-dev
ca-certificates
nlohmann-json3-dev
libdiscid-dev
libturbojpeg0-dev
libimagequant-dev
"

# To run the tests, including the sanitizer and fuzz builds: the default
# clang and its runtimes (libclang-rt-dev follows the default clang's
# version), the desktop metadata validators and the package checker, the
# session bus and playerctl of the media-control tests, the sound server of
# the audio output tests, and an X server and a Wayland compositor (with
# libdecor's drawing plugin) for the window tests; the encoders' own tools,
# with which the tests make MP3s and FLACs as users' rips are made.
TEST_PACKAGES="
libgtest-dev
libgmock-dev
clang
libclang-rt-dev
desktop-file-utils
appstream
lintian
dbus
playerctl
pulseaudio
pulseaudio-utils
xvfb
weston
libdecor-0-plugin-1-cairo
lame
flac
"

# To check and show the manual pages.
DOCS_PACKAGES="
groff-base
man-db
"

# To build the benchmarks of bench/.
BENCH_PACKAGES="
libbenchmark-dev
"

# `install-deps.sh perf`: what the window benchmark runs on besides the
# tests' X server: the peer player, key presses to a window, and the X
# libraries its probe of key-to-screen latency is built with.
PERF_PACKAGES="
mpv
xdotool
libxdamage-dev
libxtst-dev
"

PACKAGES="$BUILD_PACKAGES $TEST_PACKAGES $DOCS_PACKAGES $BENCH_PACKAGES"
[ "${1:-}" = perf ] && PACKAGES="$PACKAGES $PERF_PACKAGES"

# How long to wait for another apt or dpkg run to finish, in seconds.
LOCK_WAIT=600

# Sorts every package into one of four lists by what dpkg records of it
# ("WANT FLAG STATUS", one line per installed architecture):
#   missing     not known, not installed, or only its configuration left;
#   unfinished  unpacked, half-configured or waiting for triggers: dpkg
#               stopped (or is still working) before configuring it;
#   broken      half-installed or marked for reinstallation: only a
#               reinstall repairs it;
#   and nothing for a package that is installed (held ones included).
sort_packages() {
    missing=""
    unfinished=""
    broken=""
    for pkg in $PACKAGES; do
        status=$(dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null || true)
        case "$status" in
            *" installed"*) ;;
            *reinstreq*|*half-installed*) broken="$broken $pkg" ;;
            *unpacked*|*half-configured*|*triggers-awaited*|*triggers-pending*) unfinished="$unfinished $pkg" ;;
            *) missing="$missing $pkg" ;;
        esac
    done
}

# The process ids of a running apt, apt-get, aptitude, dpkg or
# unattended-upgrades, if any (readable for every user, unlike dpkg's locks).
package_manager_pids() {
    for comm in /proc/[0-9]*/comm; do
        case "$(cat "$comm" 2>/dev/null)" in
            apt|apt-get|aptitude|dpkg|unattended-upgr)
                pid=${comm#/proc/}
                echo "${pid%/comm}"
                ;;
        esac
    done
}

# Waits up to LOCK_WAIT seconds while another package manager runs.
wait_for_package_manager() {
    waited=0
    while pids=$(package_manager_pids) && [ -n "$pids" ] && [ "$waited" -lt "$LOCK_WAIT" ]; do
        [ "$waited" -eq 0 ] && echo "install-deps: waiting for the package manager to finish (pid $(echo $pids))" >&2
        sleep 2
        waited=$((waited + 2))
    done
}

sort_packages
[ -z "$missing$unfinished$broken" ] && exit 0

# Something is not installed: another apt run may be installing it right now.
if [ -n "$(package_manager_pids)" ]; then
    wait_for_package_manager
    sort_packages
    [ -z "$missing$unfinished$broken" ] && exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    [ -n "$missing" ] && echo "install-deps: missing packages:$missing" >&2
    [ -n "$unfinished" ] && echo "install-deps: packages dpkg has not finished configuring:$unfinished" >&2
    [ -n "$broken" ] && echo "install-deps: packages that need reinstalling:$broken" >&2
    fix=""
    [ -n "$unfinished" ] && fix="dpkg --configure -a"
    if [ -n "$missing$broken" ]; then
        fix="${fix:+$fix && }apt-get update"
        [ -n "$missing" ] && fix="$fix && apt-get install -y$missing"
        [ -n "$broken" ] && fix="$fix && apt-get install -y --reinstall$broken"
    fi
    echo "install-deps: run as root:  $fix" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
APT="apt-get -o DPkg::Lock::Timeout=$LOCK_WAIT"

# An interrupted run first: apt-get refuses to work until dpkg has finished
# what it started.
if [ -n "$unfinished" ]; then
    wait_for_package_manager
    dpkg --configure -a
fi
if [ -n "$missing$broken" ]; then
    $APT update
fi
if [ -n "$broken" ]; then
    # shellcheck disable=SC2086
    $APT install -y --no-install-recommends --reinstall $broken
fi
if [ -n "$missing" ]; then
    # shellcheck disable=SC2086
    $APT install -y --no-install-recommends $missing
fi

sort_packages
if [ -n "$missing$unfinished$broken" ]; then
    echo "install-deps: still not installed:$missing$unfinished$broken" >&2
    exit 1
fi
