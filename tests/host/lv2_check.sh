#!/usr/bin/env bash
# Checks that an LV2 bundle is well formed and runs in a host built on lilv, the LV2
# reference host library: lv2ls must find it, lv2info must describe it with its name and
# ports, its parameters must be published, and the file host must process a file with it.
#   lv2_check.sh FILE_HOST BUNDLE_DIR URI NAME [ID:LABEL:MIN:MAX:DEFAULT ...]
#
# lilv's own lv2apply cannot be used: it instantiates plug-ins without any host features,
# and every framework-built plug-in requires the URID map, options and bounded block length.
set -euo pipefail

host=$1
bundle=$2
uri=$3
name=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$bundle/manifest.ttl" ] || fail "no manifest.ttl in $bundle"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The bundle is looked up alone, never in the user's LV2 folders.
export LV2_PATH=$work/lv2
mkdir -p "$LV2_PATH"
ln -s "$(cd "$bundle" && pwd)" "$LV2_PATH/plugin.lv2"

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"

lv2info "$uri" > "$work/info.txt" || fail "lv2info failed"
grep -q "Name: *$name" "$work/info.txt" || fail "lv2info shows no name '$name'"
grep -q "Port 0:" "$work/info.txt" || fail "lv2info shows no ports"

# The framework publishes the host parameters as LV2 parameters with their labels,
# ranges and defaults; every one of them must be there.
shift 4
for entry in "$@"; do
    IFS=: read -r id label minimum maximum default <<< "$entry"
    awk -v id="plug:$id" -v label="$label" -v lo="$minimum" -v hi="$maximum" -v def="$default" '
        $0 == id { inside = 1; next }
        inside && /^$/ { exit }
        inside && index($0, "rdfs:label \"" label "\"") { seen++ }
        inside && $1 == "lv2:default" && $2 == def { seen++ }
        inside && $1 == "lv2:minimum" && $2 == lo { seen++ }
        inside && $1 == "lv2:maximum" && $2 == hi { seen++ }
        END { exit !(seen == 4) }' "$bundle/dsp.ttl" || fail "parameter $entry not described in dsp.ttl"
done

# Half a second of a tone in the sibilance band, then one pass through the plug-in.
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 0.5 sine 6500 vol 0.5
"$host" -i "$work/in.wav" -o "$work/out.wav" "$uri" || fail "the file host failed"

[ -s "$work/out.wav" ] || fail "the file host wrote no output"
in_len=$(soxi -s "$work/in.wav")
out_len=$(soxi -s "$work/out.wav")
[ "$in_len" = "$out_len" ] || fail "output has $out_len frames, input $in_len"
peak=$(sox "$work/out.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
awk -v p="$peak" 'BEGIN { exit !(p > 0.01 && p <= 1.0) }' || fail "implausible output peak $peak"

echo "LV2 bundle OK: $uri (output peak $peak)"
