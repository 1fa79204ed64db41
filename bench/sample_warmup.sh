#!/usr/bin/env bash
# How a short sample of the H.264 preset spends its bytes against the whole conversion,
# on the estimate's ten kinds of source: the whole conversion's bytes a second, the
# same stretch's within it, a sample of 1.33 s cut as the estimate cuts it (just past a
# key frame), and the same sample after a warm-up of 0.5 s that ends in a forced key
# frame (its bytes counted from that key frame on). x264 spends less over its first
# interval between key frames on some pictures, which every short sample is.
#   bench/sample_warmup.sh        SIZE=960x540 LEN=60 ONLY="camera-talk life" to change
set -euo pipefail
SIZE=${SIZE:-1920x1080}; LEN=${LEN:-60}; W=0.5; S=1.333
source "$(dirname "$0")/estimate_sources.sh"
# The arguments the converter gives FFmpeg for this preset and a 1080p source.
X=(-map 0:0 -c:v libx264 -preset fast -crf 24 -profile:v high -pix_fmt yuv420p -fps_mode vfr -maxrate:v 20000k -bufsize:v 25000k -map 0:1 -c:a:0 aac -b:a:0 160k)
# The bytes of FILE's packets from FROM to before TO (seconds of its own time).
bytes_between() {
    ffprobe -v error -show_entries packet=pts_time,size -of csv=p=0 "$1" |
        awk -F, -v a="$2" -v b="$3" '$1 != "N/A" && $1 >= a - 0.001 && $1 < b { s += $2 } END { print s }'
}
D=$(mktemp -d)
trap 'rm -rf "$D"' EXIT
for name in ${ONLY:-"${!SOURCES[@]}"}; do
    src=$D/$name.mkv
    ffmpeg -nostdin -v error -y -f lavfi -i "${SOURCES[$name]}" -f lavfi -i "sine=frequency=330:duration=$LEN" -t $LEN -c:v libx264 -preset veryfast -crf 8 -pix_fmt yuv444p -c:a flac "$src"
    ffmpeg -nostdin -v error -y -i "$src" "${X[@]}" $D/full.mp4
    full=$(bytes_between $D/full.mp4 0 $LEN)
    # The key frame nearest the middle: the sources have one every 250 frames.
    key=$(python3 -c "print(round(int($LEN/2/(250/30))*250/30,3))")
    start=$(python3 -c "print($key+0.14)")
    ffmpeg -nostdin -v error -y -ss $start -i "$src" -t $S "${X[@]}" $D/plain.mp4
    plain=$(bytes_between $D/plain.mp4 0 $S)
    ws=$(python3 -c "print($start-$W)")
    ffmpeg -nostdin -v error -y -ss $ws -i "$src" -t $(python3 -c "print($S+$W)") "${X[@]}" -force_key_frames $W $D/warm.mp4
    warm=$(bytes_between $D/warm.mp4 $W $(python3 -c "print($S+$W)"))
    # What the whole conversion spends over the same stretch.
    same=$(bytes_between $D/full.mp4 $start $(python3 -c "print($start+$S)"))
    python3 -c "
full=$full/$LEN; plain=$plain/$S; warm=$warm/$S; same=$same/$S
print('%-13s full %8.0f B/s | same stretch in full %8.0f (%.2f) | plain sample %8.0f (%.2f) | warmed sample %8.0f (%.2f)' % ('$name', full, same, same/full, plain, plain/full, warm, warm/full))"
    rm -f "$src"
done
