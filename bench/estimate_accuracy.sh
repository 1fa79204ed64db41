#!/usr/bin/env bash
# How close `velmora --estimate` comes to what converting then writes and takes, for a
# quality-bound preset, over sources of different kinds made with FFmpeg's generators:
# a still picture with music, a talking head (a small moving shape on a flat ground),
# a screen recording (sharp graphics and text), an animation that zooms ever deeper,
# heavy moving grain, and cellular life (chaos everywhere). Prints each source's
# estimated and real size and time, the median and worst size error (goals: 10 % and
# 25 %), the median time error (goal: 15 %) and how long the estimate took against the
# conversion (goal: at most 5 %).
#   bench/estimate_accuracy.sh [BUILD_BIN]
# BENCH_SECONDS (default 120) and BENCH_SIZE (default 1280x720) shape the sources;
# BENCH_PRESET picks the preset.
set -euo pipefail

BIN=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
SECONDS_LONG=${BENCH_SECONDS:-120}
SIZE=${BENCH_SIZE:-1280x720}
PRESET=${BENCH_PRESET:-MP4 H.264 + AAC (tamaño original)}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8
unset LANGUAGE

declare -A SOURCES=(
    [still-music]="color=c=0x336699:s=$SIZE:r=30"
    [talking-head]="color=c=0x808070:s=$SIZE:r=30,drawbox=x='iw/3+20*sin(t)':y='ih/4+10*cos(2*t)':w=iw/3:h=ih/2:c=0xd0a080:t=fill"
    [screen]="testsrc=s=$SIZE:r=30"
    [animation]="mandelbrot=s=$SIZE:r=30"
    [grain]="testsrc2=s=$SIZE:r=30,noise=alls=14:allf=t+u"
    [life]="life=s=$SIZE:r=30:mold=10:ratio=0.2:death_color=#2040a0:life_color=#e0e080"
)

now() { date +%s.%N; }
results="$WORK/results.txt"
for name in "${!SOURCES[@]}"; do
    source="$WORK/$name.mkv"
    ffmpeg -nostdin -v error -y -f lavfi -i "${SOURCES[$name]}" -f lavfi -i "sine=frequency=330:duration=$SECONDS_LONG" \
        -t "$SECONDS_LONG" -c:v libx264 -preset ultrafast -qp 0 -c:a flac "$source"
    start=$(now)
    line=$("$BIN/velmora" --estimate --preset "$PRESET" "$source" | head -1)
    estimate_seconds=$(awk "BEGIN { print $(now) - $start }")
    start=$(now)
    "$BIN/velmora" --preset "$PRESET" --dest "$WORK/out" "$source" >/dev/null
    convert_seconds=$(awk "BEGIN { print $(now) - $start }")
    output=$(find "$WORK/out" -name "$name.*" | head -1)
    python3 - "$name" "$line" "$(stat -c %s "$output")" "$convert_seconds" "$estimate_seconds" >>"$results" <<'PY'
import re, sys
name, line, real_bytes, real_s, estimate_s = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
units = {"B": 1, "kB": 1e3, "MB": 1e6, "GB": 1e9}
size = re.search(r"about ([\d.]+) (B|kB|MB|GB)", line)
time = re.search(r"about (?:(\d+) min|(\d+) s)", line.split(",", 1)[1] if "," in line else "")
est_bytes = float(size.group(1)) * units[size.group(2)] if size else float("nan")
est_s = (int(time.group(1)) * 60 if time.group(1) else int(time.group(2))) if time else float("nan")
print("%s %f %d %f %f %f" % (name, est_bytes, real_bytes, est_s, real_s, estimate_s))
PY
    rm -rf "$WORK/out" "$source"
done
python3 - "$results" "$PRESET" "$SECONDS_LONG" "$SIZE" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
print("preset %s, %s s sources at %s" % (sys.argv[2], sys.argv[3], sys.argv[4]))
size_errors, time_errors, shares = [], [], []
for name, eb, rb, es, rs, est in rows:
    eb, rb, es, rs, est = float(eb), float(rb), float(es), float(rs), float(est)
    size_errors.append(abs(eb - rb) / rb * 100)
    time_errors.append(abs(es - rs) / rs * 100)
    shares.append(est / rs * 100)
    print("%-13s size %7.2f MB est %7.2f MB (%+5.1f %%)   time %5.0f s est %5.0f s (%+5.1f %%)   estimate took %4.1f s (%4.1f %%)"
          % (name, rb / 1e6, eb / 1e6, (eb - rb) / rb * 100, rs, es, (es - rs) / rs * 100, est, est / rs * 100))
print("size error median %.1f %% (goal <= 10), worst %.1f %% (goal <= 25); time error median %.1f %% (goal <= 15); "
      "estimate's own time median %.1f %% of the conversion (goal <= 5)"
      % (statistics.median(size_errors), max(size_errors), statistics.median(time_errors), statistics.median(shares)))
PY
