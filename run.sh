#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins and tools in Release, and runs the main job.
set -euo pipefail

source "$(dirname "$0")/scripts/common.sh"

vyk_install_dependencies
vyk_configure
vyk_build --target VykProduct08_All

artefacts="$VYK_BUILD_DIR/VykProduct08_artefacts/Release"
cat <<INFO

Vyk Pellan De-Esser is built:
  VST3        $artefacts/VST3/Vyk Pellan De-Esser.vst3
  LV2         $artefacts/LV2/Vyk Pellan De-Esser.lv2
  Standalone  $artefacts/Standalone/Vyk Pellan De-Esser

To use it in a host (Ardour, Carla, Reaper, Bitwig), copy the bundles into ~/.vst3 and ~/.lv2:
  cmake --build "$VYK_BUILD_DIR" --target vyk_install_plugins
then rescan plug-ins in the host. The Standalone runs on its own with a desktop session.
INFO
