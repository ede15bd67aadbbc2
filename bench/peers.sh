#!/usr/bin/env bash
# The de-esser against the open-source plug-ins of its kind, in one run on this machine:
# our LV2 build, Calf Deesser (split band, ratio 8, threshold at our -24 dB), the mda de-esser
# and the LSP stereo compressor, each timed over the same files in 512-frame blocks by one
# LV2 host (../shared/tools/lv2blk.c), and our VST3 build timed through the framework's VST3
# hosting (bench/Vst3Blk.cpp). Material: the example recording and 30 s of speech over music.
# Runs ROUNDS rounds (default 5), alternating the contenders, and prints the medians.
#
#   bench/peers.sh [ROUNDS]
# Environment: VYK_BUILD_DIR (default build/), reused when it holds the builds.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

rounds=${1:-5}
lv2blk_source=${VYK_LV2BLK_SOURCE:-$VYK_ROOT/../shared/tools/lv2blk.c}

VYK_PACKAGES+=(calf-plugins lsp-plugins-lv2 mda-lv2)
vyk_install_dependencies
vyk_configure -DVYK_BUILD_BENCHMARKS=ON
vyk_build --target VykProduct08_LV2 VykProduct08_VST3 vyk_vst3blk

work="$VYK_BUILD_DIR/peers"
mkdir -p "$work"
gcc -O2 -o "$work/lv2blk" "$lv2blk_source" $(pkg-config --cflags --libs lilv-0) -lsndfile

# Speech over music, 30 s at 48 kHz stereo: the example's voice sentences repeated over a bed
# of chords, a bass line and hi-hat noise.
if [ ! -f "$work/speech-over-music.wav" ]; then
    espeak-ng -s 150 -w "$work/voice.wav" "$(printf 'She sells sea shells by the seashore, and the shells she sells are surely seashells. %.0s' 1 2 3 4 5 6)"
    sox "$work/voice.wav" -r 48000 -c 2 "$work/voice48.wav" trim 0 30 pad 0 30 trim 0 30 gain -n -6
    sox -n -r 48000 -c 2 "$work/bed.wav" synth 30 pluck C3 pluck E3 pluck G3 pluck C2 whitenoise \
        tremolo 4 90 highpass 200 gain -n -18
    sox -m "$work/voice48.wav" "$work/bed.wav" "$work/speech-over-music.wav" gain -n -3
fi
sox "$VYK_ROOT/examples/sibilant-speech.flac" -r 48000 -c 2 "$work/example.wav" 2>/dev/null

ours_lv2="$VYK_BUILD_DIR/VykProduct08_artefacts/Release/LV2"
ours_vst3="$VYK_BUILD_DIR/VykProduct08_artefacts/Release/VST3/Vyk Pellan De-Esser.vst3"

declare -A contenders=(
    [ours_lv2]="$ours_lv2|https://vyk.audio/lv2/pellan-de-esser|"
    [calf_deesser]="/usr/lib/lv2|http://calf.sourceforge.net/plugins/Deesser|-c mode 1 -c threshold 0.0631 -c ratio 8 -c f1_freq 6500"
    [mda_deess]="/usr/lib/lv2|http://drobilla.net/plugins/mda/DeEss|"
    [lsp_compressor]="/usr/lib/lv2|http://lsp-plug.in/plugins/lv2/compressor_stereo|"
)
order=(ours_lv2 calf_deesser mda_deess lsp_compressor ours_vst3)

time_one() { # time_one NAME FILE -> ns per frame
    local name=$1 file=$2
    if [ "$name" = ours_vst3 ]; then
        "$VYK_BUILD_DIR/bench/vyk_vst3blk" -b 512 -r 3 -i "$file" "$ours_vst3"
    else
        IFS='|' read -r path uri controls <<< "${contenders[$name]}"
        # shellcheck disable=SC2086
        LV2_PATH="$path" "$work/lv2blk" -b 512 -r 3 -i "$file" $controls "$uri"
    fi | sed -n 's/.*ns_per_frame=\([0-9.]*\).*/\1/p'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for material in example speech-over-music; do
    file="$work/$material.wav"
    declare -A results=()
    for _ in $(seq "$rounds"); do
        for name in "${order[@]}"; do
            results[$name]+="$(time_one "$name" "$file") "
        done
    done
    echo
    echo "$material ($(soxi -d "$file"), 512-frame blocks, median of $rounds rounds)"
    printf '%-16s %14s %16s %14s\n' contender "ns per frame" "x real time 48k" "ours LV2 / it"
    ours=$(echo "${results[ours_lv2]}" | tr ' ' '\n' | grep . | median)
    for name in "${order[@]}"; do
        m=$(echo "${results[$name]}" | tr ' ' '\n' | grep . | median)
        awk -v n="$name" -v m="$m" -v o="$ours" 'BEGIN { printf "%-16s %14.1f %16.0f %14.2f\n", n, m, 1e9 / m / 48000, o / m }'
    done
    unset results
done
