#!/usr/bin/env bash
# Whether the estimate's two samples could share one converter run: FFmpeg's concat
# filter joins the two stretches, each read with its own accurate seek, and one encoder
# converts them one after the other, with a key frame forced where each sample starts.
# The second sample then follows the first instead of a warm-up of its own, and the run
# pays FFmpeg's start once. Prints, for each source, the two runs' time and the one
# run's, and each sample's bytes a frame three ways: converted alone after its warm-up,
# converted after the other sample in the one run, and within the whole conversion over
# the same stretch (the figure both try to tell).
#   taskset -c 0,1 bench/samples_together.sh     SIZE=960x540 LEN=60 ONLY="grain camera-talk"
set -euo pipefail
SIZE=${SIZE:-960x540}; LEN=${LEN:-60}; W=0.5
source "$(dirname "$0")/estimate_sources.sh"
# The arguments the converter gives FFmpeg for the H.264 preset, picture and sound.
V=(-c:v libx264 -preset fast -crf 24 -profile:v high -pix_fmt yuv420p -fps_mode vfr -maxrate:v 20000k -bufsize:v 25000k)
A=(-c:a aac -b:a 160k)
# The bytes and count of the video frames of FILE from FROM to before TO (its own
# seconds), key frames left out: the estimate counts those apart, once an interval.
frames_between() {
    ffprobe -v error -show_entries packet=stream_index,pts_time,size,flags -of csv=p=0 "$1" |
        awk -F, -v a="$2" -v b="$3" '$1 == 0 && $2 != "N/A" && $4 !~ /K/ && $2 >= a - 0.001 && $2 < b { s += $3; n++ }
                                     END { print s, n }'
}
seconds_of() { local t0 t1; t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N); python3 -c "print($t1 - $t0)"; }
D=$(mktemp -d)
trap 'rm -rf "$D"' EXIT
for name in ${ONLY:-grain camera-talk screen life}; do
    src=$D/$name.mkv
    ffmpeg -nostdin -v error -y -f lavfi -i "${SOURCES[$name]}" -f lavfi -i "sine=frequency=330:duration=$LEN" -t $LEN \
        -c:v libx264 -preset veryfast -crf 8 -pix_fmt yuv444p -c:a flac "$src"
    ffmpeg -nostdin -v error -y -i "$src" -map 0:0 "${V[@]}" -map 0:1 "${A[@]}" $D/full.mp4
    # Where the estimate puts them: at a quarter and three quarters, 2 % of the source in
    # lengths of 1 and 2 parts, each just past the key frame before it.
    keys=$(ffprobe -v error -select_streams v -show_entries packet=pts_time,flags -of csv=p=0 "$src" |
        awk -F, '$2 ~ /K/ { printf "%s ", $1 }')
    read -r s0 s1 l0 l1 < <(python3 -c "
keys = [float(k) for k in '$keys'.split()]; n = $LEN; share = max(2.0, 0.02 * n)
l0, l1 = share / 3, 2 * share / 3
before = lambda t: max(k for k in keys if k <= t) + 0.14
print('%.3f %.3f %.3f %.3f' % (before(n / 4 - l0 / 2), before(3 * n / 4 - l1 / 2), l0, l1))")
    apart=$(python3 -c "
import subprocess
def run(start, length, out):
    subprocess.run(['ffmpeg', '-nostdin', '-v', 'error', '-y', '-ss', '%.3f' % ($s0 if start == 0 else $s1), '-i', '$src', '-t', '%.3f' % (length + $W),
                    '-map', '0:0', *'${V[*]}'.split(), '-map', '0:1', *'${A[*]}'.split(), '-force_key_frames:v', '$W', out], check=True)
import time
t = time.time(); run(0, $l0, '$D/a0.mp4'); run(1, $l1, '$D/a1.mp4'); print(time.time() - t)")
    cut=$(python3 -c "print('%.3f' % ($W + $l0))")
    # The forced frame comes on the first frame at or after the time asked for, which
    # the output may print a little before it: the parts are split half a frame early.
    split=$(python3 -c "print('%.3f' % ($cut - 1 / 60))")
    # The second sample needs no warm-up of its own: it starts where it would have.
    together=$(seconds_of ffmpeg -nostdin -v error -y -ss "$s0" -t "$(python3 -c "print('%.3f' % ($l0 + $W))")" -i "$src" \
        -ss "$s1" -t "$l1" -i "$src" -filter_complex '[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a]' \
        -map '[v]' "${V[@]}" -map '[a]' "${A[@]}" -force_key_frames:v "$W,$cut" $D/t.mp4)
    # The same, the second sample keeping its own warm-up: the run then saves only
    # FFmpeg's start, since it opens and decodes both stretches all the same.
    warmed=$(python3 -c "print('%.3f' % ($cut + $W))")
    own=$(seconds_of ffmpeg -nostdin -v error -y -ss "$s0" -t "$(python3 -c "print('%.3f' % ($l0 + $W))")" -i "$src" \
        -ss "$s1" -t "$(python3 -c "print('%.3f' % ($l1 + $W))")" -i "$src" -filter_complex '[0:v][0:a][1:v][1:a]concat=n=2:v=1:a=1[v][a]' \
        -map '[v]' "${V[@]}" -map '[a]' "${A[@]}" -force_key_frames:v "$W,$warmed" $D/o.mp4)
    read -r o1b o1n < <(frames_between $D/o.mp4 "$(python3 -c "print($warmed - 1 / 60)")" 99)
    read -r a0b a0n < <(frames_between $D/a0.mp4 $W 99)
    read -r a1b a1n < <(frames_between $D/a1.mp4 $W 99)
    read -r t0b t0n < <(frames_between $D/t.mp4 $W "$split")
    read -r t1b t1n < <(frames_between $D/t.mp4 "$split" 99)
    read -r f0b f0n < <(frames_between $D/full.mp4 "$(python3 -c "print($s0 + $W)")" "$(python3 -c "print($s0 + $W + $l0)")")
    read -r f1b f1n < <(frames_between $D/full.mp4 "$(python3 -c "print($s1 + $W)")" "$(python3 -c "print($s1 + $W + $l1)")")
    read -r g1b g1n < <(frames_between $D/full.mp4 "$s1" "$(python3 -c "print($s1 + $l1)")")
    python3 -c "
print('%-12s two runs %.2f s; one run %.2f s (%.2f), its own warm-ups kept %.2f s (%.2f)' % ('$name', $apart, $together, $together / $apart, $own, $own / $apart))
print('%12s bytes a frame, key frames apart: first sample alone %.0f, in one run %.0f, the conversion there %.0f' % ('', $a0b / $a0n, $t0b / $t0n, $f0b / $f0n))
print('%12s second sample alone %.0f, in one run with its warm-up %.0f, the conversion there %.0f; in one run without %.0f, the conversion there %.0f'
      % ('', $a1b / $a1n, $o1b / $o1n, $f1b / $f1n, $t1b / $t1n, $g1b / $g1n))"
    rm -f "$src"
done
