#!/bin/sh
# Times the colour products' LV2 builds against open-source peers from Debian, each pair run
# alternately in the same session over the same file with lv2blk (../shared/tools/lv2blk.c),
# and prints the median CPU time per frame of each and the ratio ours / peer.
#
#   bench/peers-colour.sh                 # builds what it needs in build/, 7 runs per plug-in
#   RUNS=11 INPUT=voice.wav bench/peers-colour.sh
#   IDS="53 30" bench/peers-colour.sh     # only the pairs of these products
#
# The peers come from Debian: apt-get install --no-install-recommends mda-lv2 calf-plugins
# guitarix-lv2. Plug-ins are run at their defaults (ours: every parameter at its catalog
# default; their control ports at their defaults unless set below), stereo in and out where
# the plug-in has two channels. The machine is shared: compare ratios, not absolute figures.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
RUNS=${RUNS:-7}
INPUT=${INPUT:-$ROOT/examples/sibilant-speech.flac}
LV2BLK_SOURCE=${LV2BLK_SOURCE:-$ROOT/../shared/tools/lv2blk.c}
PEERS=/usr/lib/lv2

# Our product, its LV2 URI slug, and the peer of the same kind. guitarix-lv2's plug-ins need
# the LV2 worker, so lv2blk is built with one (bench/lv2blk-worker.sh). ir.lv2 and x42's
# convolver take their impulse response from a file through their state, which lv2blk cannot
# hand them: the cabinet is compared with guitarix's cabinet and with mda Combo (an amplifier
# with a speaker simulation). A peer marked "mono" has one channel: it runs over the file
# mixed to mono, and its time counts twice, as two instances on a stereo track would.
PAIRS="
21 muldane http://calf.sourceforge.net/plugins/TapeSimulator
23 plentor http://calf.sourceforge.net/plugins/TapeSimulator
24 garrowin http://calf.sourceforge.net/plugins/Saturator
25 bessolk http://calf.sourceforge.net/plugins/Saturator
27 ferrasp http://drobilla.net/plugins/mda/Overdrive
28 wrenmark http://drobilla.net/plugins/mda/Overdrive
30 kavrel http://drobilla.net/plugins/mda/Degrade
30 kavrel http://calf.sourceforge.net/plugins/Crusher
52 drummelin http://drobilla.net/plugins/mda/Combo
54 ulvestra http://drobilla.net/plugins/mda/Combo
53 nethrow http://drobilla.net/plugins/mda/Combo
21 muldane http://guitarix.sourceforge.net/plugins/gxtape_st#tape
27 ferrasp http://guitarix.sourceforge.net/plugins/gx_aclipper_#_aclipper_ mono
28 wrenmark http://guitarix.sourceforge.net/plugins/gx_fuzz_#fuzz_ mono
52 drummelin http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST
54 ulvestra http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST
53 nethrow http://guitarix.sourceforge.net/plugins/gx_cabinet#CABINET mono
"
if [ -n "${IDS:-}" ]; then
    PAIRS=$(echo "$PAIRS" | awk -v ids="$IDS" 'BEGIN { split (ids, list, " "); for (i in list) keep[list[i]] = 1 } NF && ($1 in keep)')
fi

if ! grep -q workerFeature "$BUILD/lv2blk.c" 2>/dev/null || [ ! -x "$BUILD/lv2blk" ]; then
    "$ROOT/bench/lv2blk-worker.sh" "$BUILD" "$LV2BLK_SOURCE"
fi

ids=$(echo "$PAIRS" | awk 'NF { print $1 }' | sort -u | tr '\n' ',' | sed 's/,$//')
# The products the build already has stay in it; "all" already holds ours.
configured=$(sed -n 's/^VYK_PRODUCTS:STRING=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
if [ "$configured" != all ]; then
    cmake -S "$ROOT" -B "$BUILD" -DVYK_PRODUCTS="$(echo "8,$ids,$configured" | tr ',;' '\n\n' | awk 'NF && ! seen[$1]++' | paste -sd,)" > /dev/null
fi
targets=""
for id in $(echo "$ids" | tr ',' ' '); do
    targets="$targets VykProduct${id}_LV2"
done
nice cmake --build "$BUILD" --target $targets -j2 > /dev/null

ours_path() { printf '%s/VykProduct%s_artefacts/Release/LV2' "$BUILD" "$1"; }

MONO_INPUT="$BUILD/peers-colour-mono.wav"
sox "$INPUT" -c 1 "$MONO_INPUT" remix -

# One timing: CPU nanoseconds per frame spent in run(), blocks of 512 (per stereo frame: a
# mono peer's time counts twice).
measure() { # LV2_PATH URI [mono]
    if [ "${3:-}" = mono ]; then
        LV2_PATH="$1" "$BUILD/lv2blk" -b 512 -r 3 -i "$MONO_INPUT" "$2" 2>/dev/null | awk -F'ns_per_frame=' '/ns_per_frame/ { split($2, a, " "); print 2 * a[1] }'
    else
        LV2_PATH="$1" "$BUILD/lv2blk" -b 512 -r 3 -i "$INPUT" "$2" 2>/dev/null | awk -F'ns_per_frame=' '/ns_per_frame/ { split($2, a, " "); print a[1] }'
    fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-14s %-58s %10s %10s %7s\n' "ours" "peer" "ours ns" "peer ns" "ratio"
echo "$PAIRS" | while read -r id slug peer channels; do
    [ -n "$id" ] || continue
    ours="https://vyk.audio/lv2/$slug"
    : > /tmp/peers-ours.$$
    : > /tmp/peers-peer.$$
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        measure "$(ours_path "$id")" "$ours" >> /tmp/peers-ours.$$
        measure "$PEERS" "$peer" "${channels:-}" >> /tmp/peers-peer.$$
        i=$((i + 1))
    done
    o=$(median < /tmp/peers-ours.$$)
    p=$(median < /tmp/peers-peer.$$)
    printf '%-14s %-58s %10s %10s %7.2f\n' "$id $slug" "$peer${channels:+ (x2)}" "$o" "$p" "$(echo "$o $p" | awk '{ print $1 / $2 }')"
done
rm -f /tmp/peers-ours.$$ /tmp/peers-peer.$$
