#!/usr/bin/env bash
# Cross-builds the 64-bit Windows VST3 of every product the build selects, and the console
# host that proves them under Wine, into build-windows/ on a Debian machine:
#
#   scripts/build-windows.sh                      # the products of VYK_PRODUCTS (default 8)
#   scripts/build-windows.sh -DVYK_PRODUCTS=8,9   # extra CMake options are passed on
#
# Installs the missing Debian packages, builds the static third-party libraries once
# (scripts/windows-third-party.sh) and then the project with cmake/MingwW64Toolchain.cmake.
# The VST3 bundles end up in build-windows/VykProductNN_artefacts/Release/VST3/.
set -euo pipefail

source "$(dirname "$0")/windows-common.sh"

start=$(vyk_now)
vyk_install_packages "${VYK_WINDOWS_PACKAGES[@]}"
"$VYK_ROOT/scripts/windows-third-party.sh"
deps_done=$(vyk_now)

args=(-S "$VYK_ROOT" -B "$VYK_WINDOWS_BUILD_DIR" -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_TOOLCHAIN_FILE="$VYK_WINDOWS_TOOLCHAIN"
    -DVYK_WINDOWS_DEPS="$VYK_WINDOWS_DEPS"
    -DVYK_BUILD_TESTS=OFF
    -DVYK_BUILD_BENCHMARKS=OFF)
# ccache only when asked for, as for the Linux build.
if [ "${VYK_USE_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null; then
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
vyk_log "Configuring the Windows build in $VYK_WINDOWS_BUILD_DIR"
cmake "${args[@]}" "$@" >/dev/null

vyk_log "Building the Windows VST3 modules and the console host (Release)"
nice cmake --build "$VYK_WINDOWS_BUILD_DIR" --parallel "$(nproc)"

end=$(vyk_now)
vyk_log "Windows build done in $((end - start)) s (third-party libraries $((deps_done - start)) s)"
find "$VYK_WINDOWS_BUILD_DIR" -path '*/Release/VST3/*.vst3/Contents/x86_64-win/*.vst3' -type f -printf '  %p\n'
