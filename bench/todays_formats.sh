#!/usr/bin/env bash
# Today's targets against the converter people would pick instead, in one run on
# the same sources: wall time, output size and SSIM against the source for the
# H.264/H.265/VP9/AV1 presets; copying a large file against cp; the size-limited
# presets on sources of 1 to 10 minutes.
#   bench/todays_formats.sh [BUILD_BIN] [h264|h265|vp9|av1|copy|limit]...
# Installs HandBrakeCLI (Debian's handbrake-cli) when it is missing.
set -euo pipefail

BIN=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
shift || true
WHAT=("$@")
[ ${#WHAT[@]} -gt 0 ] || WHAT=(h264 h265 vp9 av1 copy limit)
CONVERTER="$BIN/avformat.dll"
[ -x "$CONVERTER" ] || { echo "no converter at $CONVERTER" >&2; exit 2; }
if ! command -v HandBrakeCLI >/dev/null; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends handbrake-cli
fi

WORK=${BENCH_WORK:-$(mktemp -d /var/tmp/velmora-bench.XXXXXX)}
SECONDS_LONG=${BENCH_SECONDS:-30}
# Strength of the moving grain: 6 is a camera's in low light; 14 is heavy film grain.
GRAIN=${BENCH_GRAIN:-6}
echo "work folder: $WORK"

# 1080p30 with moving grain, as a camera's or a film's picture has: nothing an
# encoder can smooth away for free. Stored as MPEG-2 at a high quality, so that
# every preset has to encode it.
SOURCE="$WORK/source-1080p-grain$GRAIN.mkv"
if [ ! -f "$SOURCE" ]; then
    ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$SECONDS_LONG,noise=alls=$GRAIN:allf=t+u" \
        -f lavfi -i "sine=frequency=440:duration=$SECONDS_LONG" -f lavfi -i "anoisesrc=amplitude=0.05:duration=$SECONDS_LONG" \
        -filter_complex "[1:a][2:a]amix=inputs=2,aformat=channel_layouts=stereo[a]" -map 0:v -map "[a]" \
        -c:v mpeg2video -q:v 2 -maxrate 60M -bufsize 30M -c:a pcm_s16le "$SOURCE"
fi

calc() { awk "BEGIN { print $* }"; }
seconds_of() { # command... -> wall seconds on stdout, its output to /dev/null
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    calc "$end - $start"
}
ssim_of() { # output -> SSIM "All" against the source
    # Frames are paired by their order, not their times: the source's Matroska rounds
    # times to the millisecond and an MP4 keeps them exact, and paired by time every
    # third frame of an MP4 at 30 fps would be measured against its neighbour. Every
    # output keeps the source's frames, which frame_count_of checks.
    ffmpeg -nostdin -hide_banner -i "$1" -i "$SOURCE" \
        -lavfi "[0:v]settb=1/30,setpts=N[o];[1:v]settb=1/30,setpts=N[s];[o][s]ssim" -f null - 2>&1 |
        sed -n 's/.*All:\([0-9.]*\).*/\1/p' | tail -1
}
frame_count_of() { ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of default=nw=1:nk=1 "$1"; }
size_of() { stat -c %s "$1"; }

compare() { # label recipe extension handbrake-preset handbrake-extension
    local label=$1 recipe=$2 ext=$3 preset=$4 hbext=$5
    local ours="$WORK/ours-$recipe$ext" theirs="$WORK/handbrake-$recipe$hbext"
    local t_ours=0 t_theirs=1
    # BENCH_MEASURE_ONLY=1 measures the outputs a run left, without encoding again (no times).
    if [ -z "${BENCH_MEASURE_ONLY:-}" ] || [ ! -f "$ours" ] || [ ! -f "$theirs" ]; then
        rm -f "$ours" "$theirs"
        t_ours=$(seconds_of "$CONVERTER" -i "$SOURCE" -y -target "$recipe" "$ours")
        t_theirs=$(seconds_of HandBrakeCLI -i "$SOURCE" -o "$theirs" --preset "$preset")
    fi
    local frames f
    frames=$(frame_count_of "$SOURCE")
    for f in "$ours" "$theirs"; do
        [ "$(frame_count_of "$f")" = "$frames" ] ||
            echo "warning: $f has $(frame_count_of "$f") frames, the source $frames: its SSIM is not comparable" >&2
    done
    local s_ours s_theirs q_ours q_theirs
    s_ours=$(size_of "$ours"); s_theirs=$(size_of "$theirs")
    q_ours=$(ssim_of "$ours"); q_theirs=$(ssim_of "$theirs")
    printf '| %s | %s | %.1f s | %.1f s | %.2f | %.1f MB | %.1f MB | %.2f | %s | %s | %+.4f |\n' \
        "$label" "$preset" "$t_ours" "$t_theirs" "$(calc "$t_ours / $t_theirs")" \
        "$(calc "$s_ours / 1000000")" "$(calc "$s_theirs / 1000000")" \
        "$(calc "$s_ours / $s_theirs")" "$q_ours" "$q_theirs" "$(calc "$q_ours - $q_theirs")"
}

for what in "${WHAT[@]}"; do
    case $what in
    h264|h265|vp9|av1)
        if [ -z "${HEADER_DONE:-}" ]; then
            echo "| preset | HandBrake's | ours | HandBrake | time ratio | ours | HandBrake | size ratio | SSIM ours | SSIM HandBrake | SSIM difference |"
            echo "|---|---|---|---|---|---|---|---|---|---|---|"
            HEADER_DONE=1
        fi
        case $what in
        h264) compare "MP4 H.264 + AAC" mp4-h264 .mp4 "Fast 1080p30" .mp4 ;;
        h265) compare "MP4 H.265/HEVC + AAC" mp4-h265 .mp4 "H.265 MKV 1080p30" .mkv ;;
        vp9) compare "WebM VP9 + Opus" webm-vp9 .webm "VP9 MKV 1080p30" .mkv ;;
        av1) compare "MKV AV1 + Opus" mkv-av1 .mkv "Fast 2160p60 4K AV1" .mp4 ;;
        esac
        ;;
    copy)
        # A file of at least 200 MB: the source, made longer by copying it after itself.
        BIG="$WORK/big-1080p.mkv"
        if [ ! -f "$BIG" ]; then
            printf "file '%s'\n" "$SOURCE" "$SOURCE" "$SOURCE" > "$WORK/list.txt"
            ffmpeg -nostdin -v error -y -f concat -safe 0 -i "$WORK/list.txt" -c copy "$BIG"
        fi
        # Five rounds, the four alternating, so that each sees the same machine; medians.
        # The converter's output is on the disk when it ends (it syncs before naming it),
        # so cp is also timed with its copy synced: the same promise.
        ROUNDS=${BENCH_ROUNDS:-5}
        cps=() synced=() ours=() plain=()
        for _ in $(seq "$ROUNDS"); do
            sync; cps+=("$(seconds_of cp "$BIG" "$WORK/big-copy.mkv")")
            rm -f "$WORK/big-copy.mkv"; sync
            synced+=("$(seconds_of sh -c 'cp "$1" "$2" && sync "$2"' sh "$BIG" "$WORK/big-copy.mkv")")
            rm -f "$WORK/big-copy.mkv"; sync
            ours+=("$(seconds_of "$CONVERTER" -i "$BIG" -y -target mkv-copy "$WORK/big-remux.mkv")")
            rm -f "$WORK/big-remux.mkv"; sync
            plain+=("$(seconds_of ffmpeg -nostdin -v error -y -i "$BIG" -map 0 -c copy "$WORK/big-plain.mkv")")
            rm -f "$WORK/big-plain.mkv"
        done
        median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
        t_cp=$(median "${cps[@]}"); t_synced=$(median "${synced[@]}")
        t_ours=$(median "${ours[@]}"); t_plain=$(median "${plain[@]}")
        printf 'copy without re-encoding, %.0f MB, median of %d: ours %.2f s; cp %.2f s, ratio %.2f; cp and sync %.2f s, ratio %.2f (ffmpeg -c copy alone, unsynced: %.2f s)\n' \
            "$(calc "$(size_of "$BIG") / 1000000")" "$ROUNDS" "$t_ours" "$t_cp" "$(calc "$t_ours / $t_cp")" \
            "$t_synced" "$(calc "$t_ours / $t_synced")" "$t_plain"
        ;;
    limit)
        echo "| minutes | limit | output | share of the limit |"
        echo "|---|---|---|---|"
        for minutes in ${BENCH_LIMIT_MINUTES:-1 4 10}; do
            SRC="$WORK/talk-$minutes.mkv"
            [ -f "$SRC" ] || ffmpeg -nostdin -v error -y -f lavfi \
                -i "testsrc2=size=960x540:rate=30:duration=$((minutes * 60)),noise=alls=8:allf=t+u" \
                -f lavfi -i "sine=frequency=220:duration=$((minutes * 60))" -c:v mpeg2video -q:v 4 -c:a mp2 "$SRC"
            for recipe in mp4-25mb mp4-10mb; do
                OUT="$WORK/limit-$minutes-$recipe.mp4"
                rm -f "$OUT"
                limit=$([ $recipe = mp4-25mb ] && echo 25000000 || echo 10000000)
                if "$CONVERTER" -i "$SRC" -y -target $recipe "$OUT" >"$WORK/limit.log" 2>&1; then
                    printf '| %d | %d MB | %.2f MB | %.1f %% |\n' "$minutes" $((limit / 1000000)) \
                        "$(calc "$(size_of "$OUT") / 1000000")" "$(calc "100 * $(size_of "$OUT") / $limit")"
                else
                    printf '| %d | %d MB | refused: %s | |\n' "$minutes" $((limit / 1000000)) \
                        "$(grep '^@velmora reason' "$WORK/limit.log" | cut -c17-)"
                fi
            done
        done
        ;;
    esac
done
