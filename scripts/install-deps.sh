#!/bin/sh
# Installs the Debian packages the build, the tests and the demo need
# (with the argument "perf", also those of the window benchmark).
# Only missing packages are installed; apt-get runs only when something is missing.
set -eu

PACKAGES="build-essential cmake pkg-config clang libclang-rt-14-dev \
libsdl2-dev libcue-dev libsndfile1-dev libcdio-dev libcdio-paranoia-dev \
libsamplerate0-dev libtag1-dev libpulse-dev libasound2-dev unifont libpng-dev libgtest-dev libgmock-dev libbenchmark-dev \
desktop-file-utils appstream groff-base man-db lintian xvfb weston libdecor-0-plugin-1-cairo \
libsystemd-dev dbus playerctl pulseaudio pulseaudio-utils \
libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libdiscid-dev libturbojpeg0-dev libimagequant-dev"

# `install-deps.sh perf`: also what the window benchmark runs on (an X server,
# the peer player, key presses to a window); the sound server and its tools
# are the tests' too.
PERF_PACKAGES="xvfb mpv xdotool"
[ "${1:-}" = perf ] && PACKAGES="$PACKAGES $PERF_PACKAGES"

missing=""
for pkg in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $pkg"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages:$missing" >&2
    echo "install-deps: run as root:  apt-get update && apt-get install -y$missing" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
# shellcheck disable=SC2086
apt-get install -y --no-install-recommends $missing
