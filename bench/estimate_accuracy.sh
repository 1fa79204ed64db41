#!/usr/bin/env bash
# How close `velmora --estimate` comes to what converting then writes and takes, for a
# quality-bound preset, over ten sources of different kinds and lengths (1 to 5 minutes)
# made with FFmpeg's generators: a still picture with music, a talking head (a small
# moving shape on a flat ground), the same filmed by a camera (with sensor noise), a
# screen recording (sharp graphics and text), an animation that zooms ever deeper, a
# smooth cartoon-like animation, a moving fractal, a scrolling cellular automaton, heavy
# moving grain, and cellular life (chaos everywhere). The sources are stored as a screen
# recorder would: high-quality H.264 in 4:4:4 with key frames 250 frames apart, which the
# H.264 preset encodes again rather than copying.
# Prints each source's estimated and real size and time, the median and worst size error
# (goals: 10 % and 25 %), the median time error (goal: 15 %) and how long the estimate
# took against the conversion (goal: at most 5 %).
#   bench/estimate_accuracy.sh [BUILD_BIN]
# BENCH_SCALE (default 1) multiplies every source's length; BENCH_SIZE (default 960x540)
# is their picture size; BENCH_PRESET picks the preset; BENCH_ONLY="name ..." runs some;
# BENCH_LOG names a file that gets one JSON line a source, with each sample's measures;
# BENCH_SOURCES names a folder where the sources are kept and found again, so that a
# slow run (1080p on two processors) need not make them on the processors it measures.
set -euo pipefail

BIN=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
SCALE=${BENCH_SCALE:-1}
SIZE=${BENCH_SIZE:-960x540}
PRESET=${BENCH_PRESET:-MP4 H.264 + AAC (tamaño original)}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8
unset LANGUAGE

source "$(dirname "$0")/estimate_sources.sh"
# Seconds, before BENCH_SCALE: spread over 1 to 5 minutes.
declare -A LENGTHS=(
    [still-music]=300 [talking-head]=180 [camera-talk]=120 [screen]=120 [animation]=60
    [cartoon]=240 [fractal]=90 [automaton]=150 [grain]=60 [life]=90
)

now() { date +%s.%N; }
results="$WORK/results.txt"
for name in ${BENCH_ONLY:-"${!SOURCES[@]}"}; do
    seconds=$(awk "BEGIN { print ${LENGTHS[$name]} * $SCALE }")
    source="${BENCH_SOURCES:-$WORK}/$name-$SIZE-$seconds.mkv"
    if [ ! -s "$source" ]; then
        # Made aside and then moved, so that an interrupted run leaves no half source to find.
        ffmpeg -nostdin -v error -y -f lavfi -i "${SOURCES[$name]}" -f lavfi -i "sine=frequency=330:duration=$seconds" \
            -t "$seconds" -c:v libx264 -preset veryfast -crf 8 -pix_fmt yuv444p -c:a flac -f matroska "$source.part"
        mv "$source.part" "$source"
    fi
    start=$(now)
    estimate=$("$BIN/velmora" --estimate --json --preset "$PRESET" "$source")
    estimate_seconds=$(awk "BEGIN { print $(now) - $start }")
    start=$(now)
    "$BIN/velmora" --preset "$PRESET" --dest "$WORK/out" "$source" >/dev/null
    convert_seconds=$(awk "BEGIN { print $(now) - $start }")
    output=$(find "$WORK/out" -name "$name-*" | head -1)
    SOURCE_SECONDS=$seconds python3 - "$name" "$estimate" "$(stat -c %s "$output")" "$convert_seconds" "$estimate_seconds" >>"$results" <<'PY'
import json, os, sys
name, estimate, real_bytes, real_s, estimate_s = sys.argv[1], json.loads(sys.argv[2])[0], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
print("%s %f %d %f %f %f" % (name, estimate.get("bytes", float("nan")), real_bytes, estimate.get("seconds", float("nan")),
                             real_s, estimate_s))
with open(os.environ.get("BENCH_LOG", os.devnull), "a") as log:
    log.write(json.dumps({"name": name, "duration": float(os.environ["SOURCE_SECONDS"]), "estimate": estimate, "realBytes": real_bytes, "realSeconds": real_s,
                          "estimateSeconds": estimate_s}) + "\n")
PY
    tail -1 "$results" >&2
    rm -rf "$WORK/out"
    [ -n "${BENCH_SOURCES:-}" ] || rm -f "$source"
done
python3 - "$results" "$PRESET" "$SCALE" "$SIZE" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
print("preset %s, sources of 1-5 min times %s at %s" % (sys.argv[2], sys.argv[3], sys.argv[4]))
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
