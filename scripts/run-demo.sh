#!/bin/sh
# Runs the player in the demo folder (made by `make demo-files`), on the demo
# discs: a changer folder, disc 1 first, the other disc at each tray close.
# Needs a display; says how to run headless when there is none, with status 1.
#   sh scripts/run-demo.sh [BUILD]          (BUILD defaults to build)
#   sh scripts/run-demo.sh --check [BUILD]  only the look for a display, before
#                                           anything is built
set -eu
check_only=false
if [ "${1:-}" = "--check" ]; then
    check_only=true
    shift
fi
build="${1:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${VELCORA_DISPLAY:-window}" = "window" ]; then
    cat >&2 <<HINT
make demo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).
  Run the demo headless with a session script instead, for example:
    make demo-files
    cd $build/demo
    printf 'wait 5000\\nshot screen.png\\nkey 27\\n' > demo.script
    VELCORA_DISPLAY=headless VELCORA_SCRIPT=demo.script VELCORA_CD=disc ../velcora
HINT
    exit 1
fi
$check_only && exit 0
cd "$build/demo"
# The demo's discs are made by its generator: no service on the network
# knows them, so they are not looked up (unless VELCORA_LOOKUP says so).
VELCORA_LOOKUP="${VELCORA_LOOKUP:-off}" VELCORA_CD="$PWD/disc" exec ../velcora
