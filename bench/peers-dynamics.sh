#!/bin/sh
# Times our dynamics LV2 plug-ins beside open-source peers of the same kind, in the same run
# over the same file, with lv2blk (CPU time inside run (), 512-frame blocks), and prints the
# median of several runs per plug-in.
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

# label, LV2_PATH, URI, then control settings as "-c symbol value" pairs.
measure () {
    label=$1 path=$2 uri=$3
    shift 3
    for i in $(seq "$runs"); do
        LV2_PATH=$path "$work/lv2blk" -b 512 -r 3 -i "$work/speech.wav" "$@" "$uri" | sed -n 's/.*ns_per_frame=\([0-9.]*\).*/\1/p'
    done | sort -n | awk -v label="$label" '{ v[NR] = $1 } END { printf "%-46s %8.1f ns/frame  (median of %d)\n", label, v[int((NR + 1) / 2)], NR }'
}

ours () { LV2_PATH=$ours_path lv2ls | grep "/$1\$"; }

echo "wide-band compressors"
measure "ours: 2 Dravik (feedback)" "$ours_path" "$(ours dravik)"
measure "ours: 3 Telmar (linked bus)" "$ours_path" "$(ours telmar)"
measure "calf Compressor" /usr/lib/lv2 http://calf.sourceforge.net/plugins/Compressor
measure "lsp compressor_stereo" /usr/lib/lv2 http://lsp-plug.in/plugins/lv2/compressor_stereo
measure "x42 darc stereo" /usr/lib/lv2 http://gareus.org/oss/lv2/darc#stereo

echo "split-band side-chain compressors"
measure "ours: 8 Pellan De-Esser" "$ours_path" "$(ours pellan-de-esser)"
measure "ours: 17 Velquin (four dynamic bells)" "$ours_path" "$(ours velquin)"
measure "calf Sidechain Compressor, split de-esser" /usr/lib/lv2 http://calf.sourceforge.net/plugins/SidechainCompressor -c sc_mode 2
measure "calf Sidechain Compressor, wide-band" /usr/lib/lv2 http://calf.sourceforge.net/plugins/SidechainCompressor

echo "multiband compressors"
measure "ours: 10 Kesmar (three bands)" "$ours_path" "$(ours kesmar)"
measure "lsp mb_compressor_stereo, three bands" /usr/lib/lv2 http://lsp-plug.in/plugins/lv2/mb_compressor_stereo -c cbe_6 0
measure "lsp mb_compressor_stereo, four bands" /usr/lib/lv2 http://lsp-plug.in/plugins/lv2/mb_compressor_stereo
measure "calf Multiband Compressor (four bands)" /usr/lib/lv2 http://calf.sourceforge.net/plugins/MultibandCompressor

echo "look-ahead limiters"
measure "ours: 9 Tornel" "$ours_path" "$(ours tornel)"
measure "x42 dpl stereo" /usr/lib/lv2 http://gareus.org/oss/lv2/dpl#stereo
measure "lsp limiter_stereo" /usr/lib/lv2 http://lsp-plug.in/plugins/lv2/limiter_stereo
measure "calf Limiter" /usr/lib/lv2 http://calf.sourceforge.net/plugins/Limiter
