#!/bin/bash
# The de-esser in a real DAW: one round trip in Ardour (roundtrip.sh), checked by renders.py.
#
#   daw_test.sh VST3|LV2 mono|stereo [--state-only] [--bypassed] [--render bounce|export]
#
# At non-default settings the host's render must equal vyk-render's output for the same file
# and settings within 1e-6, and the render after the reload (in a new host process) the
# first one. --state-only deletes the host's own copies of the parameter values before the
# reload, so only the plug-in's state can bring the settings back. --bypassed turns the
# plug-in's own Bypass on: the render must then be the dry track.
#
# Environment: VYK_DAW_VST3 and VYK_DAW_LV2 (the built bundles), VYK_RENDER (vyk-render),
# VYK_LV2_URI, VYK_DAW_WORK (a folder for the sessions and renders).
set -euo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
format=$1 track=$2
shift 2
state_only=0 bypassed=0 render=bounce
while [ $# -gt 0 ]; do
  case "$1" in
    --state-only) state_only=1; shift ;;
    --bypassed) bypassed=1; shift ;;
    --render) render=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

work="$VYK_DAW_WORK/$format-$track"
[ $state_only = 0 ] || work+=-state-only
[ $bypassed = 0 ] || work+=-bypassed
rm -rf "$work"; mkdir -p "$work"

# Sibilant speech at 48 kHz, 24 bits; the stereo file's right channel is the left at -6 dB
# and 10 ms later, so a swapped or summed channel shows.
inputs="$VYK_DAW_WORK/inputs"
if [ ! -f "$inputs/stereo.wav" ]; then
  mkdir -p "$inputs"
  espeak-ng -w "$inputs/speech.wav" "She sells sea shells. Sister Susie's sewing shirts for soldiers. Success is simple, sincerely."
  sox "$inputs/speech.wav" -r 48000 -c 1 -b 24 "$inputs/mono.wav" gain -n -3
  sox "$inputs/speech.wav" -r 48000 -b 24 "$inputs/stereo.wav" remix 1 1v0.5 delay 0 0.01 gain -n -3
fi
input="$inputs/$track.wav"

# The settings, in the units the plug-in shows: id label minimum maximum skew value.
settings=(
  "frequency Frequency 2000 12000 0.45 5000"
  "threshold Threshold -60 0 1 -40"
  "range Range 0 24 1 15"
  "release Release 10 300 0.45 120"
  "width Width 0.4 4 1 2"
)
[ $bypassed = 0 ] || settings+=("bypass Bypass 0 1 1 1")

host_params=() render_args=()
for s in "${settings[@]}"; do
  read -r id label lo hi skew value <<< "$s"
  if [ "$format" = VST3 ]; then
    # The VST3 host sets normalised values: the framework's skewed mapping, inverted.
    value=$(awk -v v="$value" -v lo="$lo" -v hi="$hi" -v k="$skew" 'BEGIN { printf "%.9f", ((v - lo) / (hi - lo)) ^ k }')
  fi
  host_params+=(--param "$label=$value")
  [ "$id" = bypass ] || render_args+=(--set "$id=$(echo "$s" | awk '{print $6}')")
done

if [ "$format" = VST3 ]; then
  plugin=(--plugin "VST3:Vyk Pellan De-Esser" --vst3-path "$(dirname "$VYK_DAW_VST3")")
else
  plugin=(--plugin "LV2:$VYK_LV2_URI" --lv2-path "$(dirname "$VYK_DAW_LV2")")
fi

between=()
[ $state_only = 0 ] || between=(--between "/usr/bin/python3 '$HERE/strip_values.py' \"\$SESSION_FILE\"")

start=$SECONDS
"$HERE/roundtrip.sh" "${plugin[@]}" --input "$input" --out "$work" --render "$render" "${host_params[@]}" "${between[@]}"

check=(--tol 1e-6)
if [ $bypassed = 1 ]; then
  check+=(--bypassed)
else
  "$VYK_RENDER" --quiet "${render_args[@]}" "$input" "$work/reference.wav"
  check+=(--reference "$work/reference.wav")
fi
/usr/bin/python3 "$HERE/renders.py" check "$input" "$work" "${check[@]}"
echo "round trip in $((SECONDS - start)) s"
