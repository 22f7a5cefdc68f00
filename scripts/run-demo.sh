#!/bin/sh
# Runs the player on the demo files. Needs a display; says how to run
# headless when there is none.
set -eu
build="${1:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${VELCORA_DISPLAY:-window}" = "window" ]; then
    echo "make demo: no display found (DISPLAY is not set)." >&2
    echo "  Run it headless instead, e.g.:" >&2
    echo "  VELCORA_DISPLAY=headless VELCORA_SCRIPT=my.script $build/velcora" >&2
    exit 1
fi
exec "$build/velcora"
