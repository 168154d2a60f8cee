#!/usr/bin/env bash
# Makes the example project's small audio tree from generated tones (sox) encoded by lame.
# Usage: make-audio.sh OUTPUT_DIR
set -euo pipefail
out="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# tone FILE TITLE FREQUENCY SECONDS
tone() {
    local file="$out/$1" title="$2" freq="$3" secs="$4"
    mkdir -p "$(dirname "$file")"
    sox -q -n -r 22050 -c 1 -b 16 "$tmp/t.wav" synth "$secs" sine "$freq" fade 0.05 "$secs" 0.2
    lame --quiet -b 32 --tt "$title" --ta "DNXCopy Examples" --tl "Tones" "$tmp/t.wav" "$file"
}

rm -rf "$out"
tone "Book One/01 Opening.mp3" "Opening" 440 2
tone "Book One/02 Middle.mp3" "Middle" 494 2
tone "Book One/03 Ending.mp3" "Ending" 523 2
tone "Book Two/Part A/01 Morning.mp3" "Morning" 587 1
tone "Book Two/Part A/02 Noon.mp3" "Noon" 659 1
tone "Book Two/Part B/01 Evening.mp3" "Evening" 698 1
tone "Songs/Low Tone.mp3" "Low Tone" 220 1
tone "Songs/High Tone.mp3" "High Tone" 880 1
printf 'Tones made for the DNXCopy example project.\n' >"$out/Songs/readme.txt"
mkdir -p "$out/Book Two/Empty Part"
