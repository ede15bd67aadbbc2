#!/bin/sh
# Times our dynamics LV2 plug-ins beside open-source peers of the same kind, in the same run
# over the same file, with lv2blk (CPU time inside run (), 512-frame blocks): the plug-ins of
# a kind in turns, RUNS rounds, and the median of each.
#
#   bench/peers-dynamics.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds our LV2 builds (default build-products), configured for example with
#   cmake -S . -B build-products -DVYK_PRODUCTS=2,3,8,9,10,17 -DVYK_BUILD_TESTS=OFF -DVYK_BUILD_TOOLS=OFF
#   cmake --build build-products --target VykProduct02_LV2 VykProduct03_LV2 VykProduct08_LV2 \
#       VykProduct09_LV2 VykProduct10_LV2 VykProduct17_LV2
# Needs (Debian): lsp-plugins-lv2 calf-plugins x42-plugins liblilv-dev libsndfile1-dev sox.
# Our plug-ins run at their defaults (their parameters are not LV2 control ports).
set -eu

build=${1:-build-products}
runs=${2:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gcc -O2 -o "$work/lv2blk" /work/shared/tools/lv2blk.c $(pkg-config --cflags --libs lilv-0) -lsndfile
sox "$here/examples/sibilant-speech.flac" -r 48000 "$work/speech.wav"

# Only the LV2 folders of products that were built (a configure with more ids leaves empty ones).
ours_path=$(find "$here/$build" -path '*Release/LV2/*.lv2/manifest.ttl' | sed 's|/[^/]*\.lv2/manifest.ttl$||' | sort -u | tr '\n' ':')

# One timing of one plug-in: LV2_PATH, URI, then control settings as "-c symbol value" pairs.
time_one () {
    path=$1 uri=$2
    shift 2
    LV2_PATH=$path "$work/lv2blk" -b 512 -r 3 -i "$work/speech.wav" "$@" "$uri" | sed -n 's/.*ns_per_frame=\([0-9.]*\).*/\1/p'
}

ours () { LV2_PATH=$ours_path lv2ls | grep "/$1\$"; }

# A group of contenders timed in turns, RUNS rounds, so that the machine's slower and faster
# stretches fall on all of them alike; then each one's median. A contender is one line:
# label|LV2_PATH|URI|control settings.
group () {
    echo "$1"
    shift
    results=$(mktemp -p "$work")
    for round in $(seq "$runs"); do
        i=0
        for contender in "$@"; do
            IFS='|' read -r label path uri controls <<EOF
$contender
EOF
            # shellcheck disable=SC2086
            echo "$i $(time_one "$path" "$uri" $controls)" >> "$results"
            i=$((i + 1))
        done
    done
    i=0
    for contender in "$@"; do
        label=${contender%%|*}
        awk -v i="$i" '$1 == i { print $2 }' "$results" | sort -n |
            awk -v label="$label" '{ v[NR] = $1 } END { printf "%-46s %8.1f ns/frame  (median of %d, in turns)\n", label, v[int((NR + 1) / 2)], NR }'
        i=$((i + 1))
    done
}

group "wide-band compressors" \
    "ours: 2 Dravik (feedback)|$ours_path|$(ours dravik)|" \
    "ours: 3 Telmar (linked bus)|$ours_path|$(ours telmar)|" \
    "calf Compressor|/usr/lib/lv2|http://calf.sourceforge.net/plugins/Compressor|" \
    "lsp compressor_stereo|/usr/lib/lv2|http://lsp-plug.in/plugins/lv2/compressor_stereo|" \
    "x42 darc stereo|/usr/lib/lv2|http://gareus.org/oss/lv2/darc#stereo|"

group "split-band side-chain compressors" \
    "ours: 8 Pellan De-Esser|$ours_path|$(ours pellan-de-esser)|" \
    "ours: 17 Velquin (four dynamic bells)|$ours_path|$(ours velquin)|" \
    "calf Sidechain Compressor, split de-esser|/usr/lib/lv2|http://calf.sourceforge.net/plugins/SidechainCompressor|-c sc_mode 2" \
    "calf Sidechain Compressor, wide-band|/usr/lib/lv2|http://calf.sourceforge.net/plugins/SidechainCompressor|"

group "multiband compressors" \
    "ours: 10 Kesmar (three bands)|$ours_path|$(ours kesmar)|" \
    "lsp mb_compressor_stereo, three bands|/usr/lib/lv2|http://lsp-plug.in/plugins/lv2/mb_compressor_stereo|-c cbe_6 0" \
    "lsp mb_compressor_stereo, four bands|/usr/lib/lv2|http://lsp-plug.in/plugins/lv2/mb_compressor_stereo|" \
    "calf Multiband Compressor (four bands)|/usr/lib/lv2|http://calf.sourceforge.net/plugins/MultibandCompressor|"

group "look-ahead limiters" \
    "ours: 9 Tornel|$ours_path|$(ours tornel)|" \
    "x42 dpl stereo|/usr/lib/lv2|http://gareus.org/oss/lv2/dpl#stereo|" \
    "lsp limiter_stereo|/usr/lib/lv2|http://lsp-plug.in/plugins/lv2/limiter_stereo|" \
    "calf Limiter|/usr/lib/lv2|http://calf.sourceforge.net/plugins/Limiter|"
