#!/usr/bin/env bash
# Times LV2 builds of time products against the open-source peers of their kind, in one run,
# over the same file, in 512-frame blocks, with ../shared/tools/lv2blk.c (a copy of it given
# the LV2 worker feature, which the dragonfly reverbs require: bench/lv2blk-worker.sh). Each pair is timed ROUNDS times,
# alternating ours and the peer, and the medians are compared.
#
#   bench/peers-time.sh [ROUNDS]        (default 5; as root, or with the peers installed)
#
# It configures and builds its own Release folder, build-peers/. VYK_PEERS_BUILD=DIR uses an
# existing build folder instead, configured with VYK_PRODUCTS listing the products below;
# VYK_PEERS_PRODUCTS="32 38" times only some of them.
#
# Prints one line per pair: ns per stereo frame of ours and of the peer (medians), and the
# speed ratio peer / ours (above 1: ours is faster).
set -euo pipefail

rounds="${1:-5}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
tools="$repo/../shared/tools"
build="${VYK_PEERS_BUILD:-$repo/build-peers}"
work="$build/peers"
products="${VYK_PEERS_PRODUCTS:-31 32 33 34 35 36 37 38 39 40 41 42 43 44}"

peer_packages="dragonfly-reverb-lv2 mda-lv2 calf-plugins liblilv-dev libsndfile1-dev lilv-utils sox pkg-config"
missing=""
for p in $peer_packages; do
    dpkg -s "$p" > /dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
    apt-get update > /dev/null
    apt-get install -y --no-install-recommends $missing > /dev/null
fi

mkdir -p "$work"

# The timing host, with a worker feature added.
"$repo/bench/lv2blk-worker.sh" "$work" "$tools/lv2blk.c"

# Our LV2 builds, Release, in a build folder of their own.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo}"
launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ -z "${VYK_PEERS_BUILD:-}" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYK_BUILD_TESTS=OFF -DVYK_BUILD_TOOLS=OFF \
        "-DVYK_PRODUCTS=8;${products// /;}" "${launcher[@]}" > /dev/null
fi
targets=""
for id in $products; do targets="$targets VykProduct${id}_LV2"; done
nice cmake --build "$build" --target $targets -j2 > /dev/null

# The input: the example recording at 48 kHz, stereo, 32-bit float.
input="$work/speech48.wav"
sox "$repo/examples/sibilant-speech.flac" -r 48000 -c 2 -b 32 -e floating-point "$input" rate

ours_path=""
for id in $products; do ours_path="$ours_path:$build/VykProduct${id}_artefacts/Release/LV2"; done
ours_path="${ours_path#:}"

# One timing: the plug-in's ns per stereo frame.
time_one () { # LV2_PATH URI
    LV2_PATH="$1" nice "$work/lv2blk" -b 512 -r 3 -i "$input" -o "$work/out.wav" "$2" 2>/dev/null \
        | sed -n 's/.*ns_per_frame=\([0-9.]*\).*/\1/p'
}

median () { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf "%-8s %-34s %10s %10s %8s\n" "ours" "peer" "ours ns" "peer ns" "ratio"
while read -r id slug peer; do
    [ -z "$id" ] && continue
    [[ " $products " == *" $id "* ]] || continue
    ours_times=""; peer_times=""
    for ((r = 0; r < rounds; ++r)); do
        ours_times="$ours_times $(time_one "$ours_path" "https://vyk.audio/lv2/$slug")"
        peer_times="$peer_times $(time_one /usr/lib/lv2 "$peer")"
    done
    o=$(echo $ours_times | tr ' ' '\n' | median)
    p=$(echo $peer_times | tr ' ' '\n' | median)
    printf "%-8s %-34s %10.1f %10.1f %8.2f\n" "$id" "${peer##*/}" "$o" "$p" "$(awk -v p="$p" -v o="$o" 'BEGIN { print p / o }')"
done <<'EOF'
31 drelmo urn:dragonfly:room
32 kastrun urn:dragonfly:plate
32 kastrun urn:dragonfly:early
33 olvedd urn:dragonfly:plate
34 ferlumi urn:dragonfly:room
35 zintrel https://github.com/michaelwillis/dragonfly-reverb
35 zintrel urn:dragonfly:room
40 urnavel https://github.com/michaelwillis/dragonfly-reverb
36 movrask http://drobilla.net/plugins/mda/Delay
37 yarlend http://drobilla.net/plugins/mda/Delay
38 lumbrio http://drobilla.net/plugins/mda/Delay
39 vexhold http://drobilla.net/plugins/mda/Delay
41 qirralt http://calf.sourceforge.net/plugins/MultiChorus
42 osmirek http://calf.sourceforge.net/plugins/Flanger
43 dunvalt http://calf.sourceforge.net/plugins/Phaser
44 hestrel http://drobilla.net/plugins/mda/Leslie
EOF
