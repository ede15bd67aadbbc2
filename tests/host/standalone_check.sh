#!/usr/bin/env bash
# The standalone application on a machine without a sound card: it starts, opens its window,
# de-esses audio and quits cleanly on an interrupt.
#   standalone_check.sh APP WINDOW_TITLE
#
# A private HOME gives it an ALSA default device of our own: capture reads a FIFO fed with a
# 6.5 kHz tone, playback goes to a raw file, both at 48 kHz in float, through the null device
# (which runs as fast as the application asks, not in real time). Its settings file selects
# that device and unmutes the input (the application mutes it by default against feedback).
# Needs a display (xvfb-run) and xwininfo.
set -euo pipefail

app=$1
title=$2

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
feeder=""
cleanup() {
    [ -n "$feeder" ] && kill "$feeder" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work
unset XDG_CONFIG_HOME
mkdir -p "$HOME/.config"
cat > "$HOME/.asoundrc" <<EOF
pcm.!default {
    type plug
    slave { pcm "vykfile"; format FLOAT_LE; rate 48000; channels 2 }
}
pcm.vykfile {
    type file
    slave.pcm "null"
    file "$work/out.raw"
    format "raw"
    infile "$work/in.fifo"
}
EOF
cat > "$HOME/.config/$title.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ALSA" audioOutputDeviceName="default" audioInputDeviceName="default"
                 audioDeviceRate="48000" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
EOF

mkfifo "$work/in.fifo"
sox -n -r 48000 -c 2 -b 32 -e floating-point -t raw - synth 3600 sine 6500 vol 0.5 > "$work/in.fifo" 2>/dev/null &
feeder=$!

"$app" > "$work/app.log" 2>&1 &
pid=$!

found=0
for _ in $(seq 100); do
    if xwininfo -root -tree | grep -qF "\"$title\""; then found=1; break; fi
    kill -0 "$pid" 2>/dev/null || { cat "$work/app.log" >&2; fail "the application exited before its window opened"; }
    sleep 0.2
done
[ $found = 1 ] || { kill -9 "$pid"; fail "no window titled '$title' within 20 s"; }

# Let it run, then interrupt it as a terminal would: it must shut down and exit with 0.
sleep 1.5
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || { cat "$work/app.log" >&2; fail "the application exited with $status after an interrupt"; }

# What it played, in half seconds: silence while the input is still muted at start-up, then
# the tone turned down by the default range of 9 dB, 0.5 x 10^(-9/20) = 0.177, on both
# channels. (After the interrupt the framework may pass a last stretch through unprocessed
# while it shuts the device down.)
/usr/bin/python3 - "$work/out.raw" <<'EOF' || fail "the application did not de-ess its input"
import sys
import numpy as np
d = np.fromfile(sys.argv[1], dtype="<f4")
d = d[: len(d) // 2 * 2].reshape(-1, 2)
windows = [np.abs(d[i : i + 24000]).max(axis=0) for i in range(0, len(d) - 23999, 24000)]
sounding = np.array([w for w in windows if w.max() > 0.01])
median = np.median(sounding, axis=0) if len(sounding) else np.zeros(2)
print("played %.1f s, %d half seconds with sound, median peaks %s" % (len(d) / 48000.0, len(sounding), median))
sys.exit(0 if len(sounding) >= 4 and all(0.170 < p < 0.185 for p in median) else 1)
EOF
echo "standalone OK"
