#!/usr/bin/env bash
# A state stored by the Linux build loads in the Windows build and back:
#   state_crossing.sh LINUX_HOST WINE_RUN WINE_PREFIX WINDOWS_HOST LINUX_BUNDLE WINDOWS_BUNDLE RUNS \
#       --input INPUT [--note ...]
# RUNS holds the "linux" and "windows" runs made with the same settings. Each build is given
# the other's state alone (no settings; the same input and notes, which are no state) and must
# then show the same values, store the same bytes and produce the same output as the run that
# stored it.
set -euo pipefail

linux_host=$1 wine_run=$2 wine_prefix=$3 windows_host=$4
linux_bundle=$5 windows_bundle=$6 runs=$7
shift 7
play=("$@")

rm -rf "$runs/windows-from-linux" "$runs/linux-from-windows"

echo "== Windows build given the Linux state"
"$wine_run" "$wine_prefix" "$windows_host" run "${play[@]}" --load-state "$runs/linux/state.bin" \
    "$windows_bundle" "$runs/windows-from-linux" >/dev/null
"$linux_host" compare "$runs/linux" "$runs/windows-from-linux"

echo "== Linux build given the Windows state"
"$linux_host" run "${play[@]}" --load-state "$runs/windows/state.bin" \
    "$linux_bundle" "$runs/linux-from-windows" >/dev/null
"$linux_host" compare "$runs/windows" "$runs/linux-from-windows"
