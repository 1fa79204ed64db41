#!/usr/bin/env bash
# Whether the estimate could count its last sample's bytes without reading the sample's
# packets back with ffprobe, a run that waits on nothing else and so lengthens the
# measure by what starting ffprobe costs. FFmpeg writes every picture's size and type
# itself ("-vstats_file"); the sound's bytes before the forced key frame would come from
# the first sample, which has the same warm-up and is read while the second converts.
# Converts each source's two samples as the estimate places them, with the converter's
# arguments for the H.264 preset, and prints the second sample's bytes from its key
# frame on both ways, and how long reading them back and starting ffprobe alone take.
# The pictures' sizes differ from the file's by a few bytes the first sample could
# measure; the sound before the key frame differs by what the two places' sound needs.
#   taskset -c 0,1 bench/stats_split.sh     SIZE=960x540 LEN=60 ONLY="screen life" SOUND=lavfi-source
set -euo pipefail
SIZE=${SIZE:-960x540}; LEN=${LEN:-60}; W=0.5
source "$(dirname "$0")/estimate_sources.sh"
X=(-map 0:0 -c:v libx264 -preset fast -crf 24 -profile:v high -pix_fmt yuv420p -fps_mode vfr
   -maxrate:v 20000k -bufsize:v 25000k -map 0:1 -c:a:0 aac -b:a:0 160k)
# Sound whose bytes change along the source, as music's do, unlike the other benches' tone:
# FFmpeg's AAC encoder spends what a stretch of it needs.
SOUND=${SOUND:-"aevalsrc=0.4*sin(2*PI*(220+150*sin(2*PI*0.31*t))*t)*(0.5+0.5*sin(2*PI*0.7*t))+0.1*(random(0)-0.5)*(1+sin(2*PI*0.13*t)):s=48000:d=$LEN"}
D=$(mktemp -d)
trap 'rm -rf "$D"' EXIT
# Converts LENGTH seconds of SOURCE from START after the warm-up into TAG.mp4, with its
# pictures' sizes in TAG.vstats.
sample() {
    ffmpeg -nostdin -v error -y -vstats_file "$D/$4.vstats" -ss "$2" -i "$1" -t "$(python3 -c "print($W + $3)")" \
        -force_key_frames:v $W "${X[@]}" "$D/$4.mp4"
}
packets() { ffprobe -v error -show_entries packet=stream_index,pts_time,size -of csv=p=0 "$1"; }
for name in ${ONLY:-"${!SOURCES[@]}"}; do
    src=$D/$name.mkv
    ffmpeg -nostdin -v error -y -f lavfi -i "${SOURCES[$name]}" -f lavfi -i "$SOUND" -t "$LEN" \
        -c:v libx264 -preset veryfast -crf 8 -pix_fmt yuv444p -c:a flac "$src"
    share=$(python3 -c "print(max(2.0, 0.02 * $LEN))")
    sample "$src" "$(python3 -c "print($LEN / 4)")" "$(python3 -c "print($share / 3)")" first
    sample "$src" "$(python3 -c "print(3 * $LEN / 4)")" "$(python3 -c "print(2 * $share / 3)")" second
    packets "$D/first.mp4" >"$D/first.csv"
    start=$(date +%s.%N); packets "$D/second.mp4" >"$D/second.csv"; end=$(date +%s.%N)
    start_only=$( { /usr/bin/time -f %e ffprobe -version >/dev/null; } 2>&1)
    python3 - "$D" "$name" "$W" "$(python3 -c "print($end - $start)")" "$start_only" <<'PY'
import os, re, sys
d, name, warm, read_s, start_s = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
def packets(tag):
    rows = [l.split(',') for l in open(os.path.join(d, tag + '.csv')) if l.count(',') >= 2 and 'N/A' not in l]
    return [(int(s), float(t), int(b)) for s, t, b in (r[:3] for r in rows)]
def forced(pk):
    return min(t for s, t, b in pk if s == 0 and t >= warm - 1e-3)
def before(pk, stream=None):
    f = forced(pk)
    return sum(b for s, t, b in pk if t < f - 1e-6 and (stream is None or (s == 0) == (stream == 0)))
first, second = packets('first'), packets('second')
size = os.path.getsize(os.path.join(d, 'second.mp4'))
read_back = size - before(second)
frames = [re.search(r'f_size=\s*(\d+).*type=\s*(\S)', l).groups() for l in open(os.path.join(d, 'second.vstats'))]
# The sources run at 30 frames a second: the forced key frame is the one nearest the warm-up's end.
key = min((k for k, (b, t) in enumerate(frames) if k > 0 and t == 'I'), key=lambda k: abs(k - warm * 30))
told = size - sum(int(b) for b, t in frames[:key]) - before(first, stream=1)
print("%-13s from its packets %8d  from FFmpeg's own sizes %8d (%+5.2f %%)  reading back %.3f s, ffprobe's start %.3f s"
      % (name, read_back, told, (told - read_back) / read_back * 100, read_s, start_s))
PY
done
