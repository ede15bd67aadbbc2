#!/usr/bin/env bash
# Runs the de-esser's LV2 build over a sibilance-band tone in a host on lilv and checks
# what a user would hear: the tone turned down by the full 9 dB range with the defaults,
# and untouched when the host sets Range to 0 through the plug-in's parameters, when the
# plug-in's own Bypass is on (the host's "enabled" port must not override it), and when the
# host disables the plug-in through that port.
#   lv2_deesser_check.sh FILE_HOST BUNDLE_DIR URI
set -euo pipefail

host=$1
bundle=$2
uri=$3

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LV2_PATH=$work/lv2
mkdir -p "$LV2_PATH"
ln -s "$(cd "$bundle" && pwd)" "$LV2_PATH/plugin.lv2"

sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 1 sine 6500 vol 0.5

# Peak of the last half second, after the detector has settled.
settled_peak() {
    sox "$1" -n trim 0.5 stat 2>&1 | awk '/Maximum amplitude/ {print $3}'
}
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

"$host" -i "$work/in.wav" -o "$work/default.wav" "$uri" || fail "the file host failed"
peak=$(settled_peak "$work/default.wav")
# 0.5 x 10^(-9/20) = 0.1774
within "$peak" 0.170 0.185 || fail "default settings: settled peak $peak, expected about 0.177"

"$host" -s range=0 -i "$work/in.wav" -o "$work/range0.wav" "$uri" || fail "the file host failed"
peak0=$(settled_peak "$work/range0.wav")
within "$peak0" 0.495 0.505 || fail "range 0: settled peak $peak0, expected 0.5"

# The plug-in's BYPASS switch, as a preset or automation sets it, while the host leaves the
# plug-in enabled; then the host's own bypass with the switch off.
"$host" -s bypass=1 -i "$work/in.wav" -o "$work/bypass.wav" "$uri" || fail "the file host failed"
peakb=$(settled_peak "$work/bypass.wav")
within "$peakb" 0.499 0.501 || fail "bypass switch on: settled peak $peakb, expected the dry 0.5"

"$host" -c enabled=0 -i "$work/in.wav" -o "$work/disabled.wav" "$uri" || fail "the file host failed"
peakd=$(settled_peak "$work/disabled.wav")
within "$peakd" 0.499 0.501 || fail "host bypass: settled peak $peakd, expected the dry 0.5"

echo "LV2 de-esser OK: defaults $peak, range 0 $peak0, bypass switch $peakb, host bypass $peakd"
