#!/usr/bin/env bash
# Reading what a source holds: `velmora --info --json FILE` against ffprobe alone with
# the arguments Velmora gives it, on the same files in one hyperfine run (goal: at most
# 1.2x). The files: a 1080p H.264/AAC MP4 with a subtitle track, and a FLAC with tags
# and cover art.
#   bench/describe_source.sh [BUILD_BIN]
set -euo pipefail

BIN=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

printf '1\n00:00:01,000 --> 00:00:03,000\nHola\n' > "$WORK/sub.srt"
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=60" -f lavfi -i "sine=duration=60" \
    -i "$WORK/sub.srt" -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast -c:a aac -c:s mov_text \
    -metadata title="Una película" "$WORK/movie.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=600x600:duration=1" -frames:v 1 "$WORK/cover.png"
ffmpeg -nostdin -v error -y -f lavfi -i "sine=duration=180" -i "$WORK/cover.png" -map 0 -map 1 -c:a flac \
    -disposition:v attached_pic -metadata artist="Alguien" -metadata album="Un disco" "$WORK/song.flac"

for file in movie.mp4 song.flac; do
    hyperfine --warmup 3 --runs 30 --style none --export-json "$WORK/$file.json" \
        -n velmora "$BIN/velmora --info --json $WORK/$file" \
        -n ffprobe "ffprobe -v error -print_format json -show_error -show_format -show_streams file:$WORK/$file" \
        >/dev/null
    python3 - "$WORK/$file.json" "$file" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, probe = results["velmora"]["median"], results["ffprobe"]["median"]
print("%-10s velmora --info %.1f ms, ffprobe %.1f ms, ratio %.2f (goal <= 1.2)" % (sys.argv[2], ours * 1000, probe * 1000, ours / probe))
PY
done
