#!/usr/bin/env bash
# Times the instruments' LV2 builds beside Debian's open-source instruments, the same notes
# in the same run: each pair plays one key, then a chord of eight (and of sixteen where the
# peer has that many voices), struck again every quarter second, over seconds of silence at
# 48 kHz in blocks of 512. Prints the median CPU time per frame inside run() of each and the
# ratio (ours / peer: below 1 means ours is cheaper).
#
#   cmake -S . -B build -DVYK_PRODUCTS=8,55,57,59,60
#   cmake --build build --target VykProduct55_LV2 VykProduct57_LV2 VykProduct59_LV2 VykProduct60_LV2
#   apt-get install -y --no-install-recommends mda-lv2 setbfree synthv1-lv2 liblilv-dev libsndfile1-dev
#   bench/peers-instrument.sh [BUILD_DIR] [REPEATS]
#
# Our plug-ins run at their default settings (their parameters are patch parameters); so do
# the peers. The peers differ in what they compute (setBfree adds its rotary speaker and
# reverb, synthv1 its effects chain, the mda electric piano plays samples), so the ratios
# say how the costs compare, not which design is better.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
repeats="${2:-5}"
seconds=10

tool="$build/lv2notes"
gcc -O2 -o "$tool" "$root/bench/lv2notes.c" $(pkg-config --cflags --libs lilv-0) -lsndfile

ours_path() { echo "$build/VykProduct$1_artefacts/Release/LV2"; }

# One timing: ns per frame inside run().
time_one() {
    local path="$1" uri="$2" notes="$3" args=()
    for n in $notes; do args+=(-n "$n"); done
    QT_QPA_PLATFORM=offscreen LV2_PATH="$path" "$tool" -d "$seconds" -s 48000 -b 512 -t 0.25 "${args[@]}" "$uri" 2>/dev/null \
        | sed -n 's/.*ns_per_frame=\([0-9.]*\).*/\1/p'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

one="60"
eight="48 52 55 60 64 67 72 76"
sixteen="36 40 43 48 52 55 60 64 67 72 76 79 84 88 91 96"

# id, our LV2 URI, peer URI, peer name, largest chord the peer can sound
pairs=(
    "55 https://vyk.audio/lv2/merrow http://drobilla.net/plugins/mda/JX10 mda-JX10 8"
    "55 https://vyk.audio/lv2/merrow http://synthv1.sourceforge.net/lv2 synthv1 16"
    "57 https://vyk.audio/lv2/harmek http://drobilla.net/plugins/mda/DX10 mda-DX10 8"
    "59 https://vyk.audio/lv2/teskin http://drobilla.net/plugins/mda/EPiano mda-EPiano 16"
    "60 https://vyk.audio/lv2/lorvath http://gareus.org/oss/lv2/b_synth setBfree 16"
)

printf '%-8s %-12s %6s %12s %12s %8s\n' product peer keys ours_ns peer_ns ratio
for pair in "${pairs[@]}"; do
    read -r id ours peer name most <<< "$pair"
    if [ ! -d "$(ours_path "$id")" ]; then
        echo "product $id: build its LV2 first (see the top of this script)" >&2
        continue
    fi
    for chord in "$one" "$eight" "$sixteen"; do
        keys=$(wc -w <<< "$chord")
        [ "$keys" -gt "$most" ] && continue
        ours_times=() peer_times=()
        for ((r = 0; r < repeats; ++r)); do
            ours_times+=("$(time_one "$(ours_path "$id")" "$ours" "$chord")")
            peer_times+=("$(time_one /usr/lib/lv2 "$peer" "$chord")")
        done
        o=$(printf '%s\n' "${ours_times[@]}" | median)
        p=$(printf '%s\n' "${peer_times[@]}" | median)
        printf '%-8s %-12s %6s %12.1f %12.1f %8.2f\n' "$id" "$name" "$keys" "$o" "$p" "$(awk -v a="$o" -v b="$p" 'BEGIN { print a / b }')"
    done
done
