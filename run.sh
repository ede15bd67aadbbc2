#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins and the renderer in Release, and de-esses
# the example recording (or, with arguments, runs the renderer: ./run.sh IN OUT [options]).
set -euo pipefail

source "$(dirname "$0")/scripts/common.sh"

vyk_install_dependencies
vyk_configure
vyk_build --target VykProduct08_All vyk-render

render="$VYK_BUILD_DIR/tools/render/vyk-render"

if [ $# -gt 0 ]; then
    exec "$render" "$@"
fi

example="$VYK_ROOT/examples/sibilant-speech.flac"
result="$VYK_ROOT/examples/sibilant-speech-deessed.wav"
vyk_log "De-essing $example"
"$render" "$example" "$result"

artefacts="$VYK_BUILD_DIR/VykProduct08_artefacts/Release"
cat <<INFO

Listen to the two files side by side: the "s" and "sh" sounds of the result are softer
while the voice keeps its body. Try other settings with, for example,
  ./run.sh examples/sibilant-speech.flac /tmp/harder.wav --set threshold=-36 --set range=15
(./run.sh --list-params shows every parameter).

The renderer runs every product of the catalog (--product ID). The instruments (55 to 62)
play MIDI files instead of audio, for example
  ./run.sh --product 55 --midi examples/arpeggio-and-chords.mid /tmp/played.wav

The plug-in itself is built for hosts (Ardour, Carla, Reaper, Bitwig):
  VST3        $artefacts/VST3/Vyk Pellan De-Esser.vst3
  LV2         $artefacts/LV2/Vyk Pellan De-Esser.lv2
  Standalone  $artefacts/Standalone/Vyk Pellan De-Esser
Copy the bundles into ~/.vst3 and ~/.lv2 with
  cmake --build "$VYK_BUILD_DIR" --target vyk_install_plugins
and rescan plug-ins in the host.
INFO
