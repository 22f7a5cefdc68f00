#!/bin/sh
# Makes the manual's screenshots, docs/*.png. The demo files are generated
# into a temporary folder and the player runs there headless on the virtual
# clock, once per scene, driven by a session script; the shots are indexed
# PNGs of the screen as the player drew it. The virtual clock gives the
# clock line a fixed date too, so every run writes the same files, and the
# tests compare them with these as golden screens.
#   sh scripts/make-docs.sh [BUILD] [OUT]   (defaults: build, the docs folder)
set -eu
build="$(cd "${1:-build}" && pwd)"
docs="${2:-$(cd "$(dirname "$0")/.." && pwd)/docs}"
mkdir -p "$docs"
docs="$(cd "$docs" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

"$build/make_demo_files" "$work"
cd "$work"

# The machine as a newcomer's: card and mouse present, drive letter D.
unset VELCORA_SB VELCORA_MOUSE VELCORA_CDLETTER VELCORA_SCALE BLASTER
export VELCORA_DISPLAY=headless VELCORA_CLOCK=virtual VELCORA_AUDIO=off

# scene NAME DRIVE: runs the player with the script on stdin and VELCORA_CD=DRIVE.
scene() {
    cat > "$1.script"
    if ! VELCORA_CD="$2" VELCORA_SCRIPT="$1.script" "$build/velcora" > "$1.log" 2>&1; then
        echo "make-docs: scene $1 failed:" >&2
        cat "$1.log" >&2
        exit 1
    fi
}

# Disc 1 of the demo album, nine seconds in: the jacket, the second lyrics
# line, the level meter, the position bar.
scene playing disc <<'EOF'
wait 9500
shot window-playing.png
key 27
EOF

# No disc in the drive: the dim palette and the insert request, which is
# lit every other second.
scene no-disc none <<'EOF'
wait 2500
shot window-no-disc.png
key 27
EOF

# A programme of tracks 3, 1 and 5: the programme button, three rows of the
# track list, the button again; then the programme plays from track 3.
scene programme disc <<'EOF'
wait 3000
click 474 110
wait 300
click 200 337
wait 300
click 200 301
wait 300
click 200 373
wait 300
shot programme-entry.png
click 474 110
wait 4000
shot programme-playing.png
key 27
EOF

# Disc 2, which has no library record: the eject button opens the tray, a
# second press closes it and the changer brings disc 2 with the default
# texts. Then edit mode (Tab) and the title field's edit dialog with a new
# title typed over the default; the close box cancels it.
scene edit disc <<'EOF'
wait 3000
click 573 158
wait 1000
click 573 158
wait 3000
shot disc-defaults.png
key 9
wait 300
click 200 280
wait 500
key 8 8 8 8 8 8 8 8
type Songs of the Night
wait 300
shot edit-dialog.png
click 116 211
wait 300
key 9
wait 300
key 27
EOF

for shot in window-playing window-no-disc programme-entry programme-playing disc-defaults edit-dialog; do
    cp "$shot.png" "$docs/$shot.png"
done
echo "make-docs: screenshots written to $docs"
