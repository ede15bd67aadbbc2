#!/usr/bin/env bash
# Installs what is missing, builds everything in Release and runs the whole test suite.
# Exits non-zero on any failure.
#
# VYK_WINDOWS=1 ./test.sh also cross-builds the Windows VST3 modules, writes the release
# packages and runs the Windows tests under Wine (scripts/test-windows.sh); it takes much
# longer, so the default run leaves them out.
set -euo pipefail

source "$(dirname "$0")/scripts/common.sh"

vyk_install_dependencies

windows=()
if [ "${VYK_WINDOWS:-0}" = 1 ]; then
    source "$VYK_ROOT/scripts/windows-common.sh"
    vyk_install_packages "${VYK_WINDOWS_TEST_PACKAGES[@]}"
    "$VYK_ROOT/scripts/build-windows.sh"
    dist="$VYK_BUILD_DIR/windows-dist"
    windows=(-DVYK_WINDOWS_BUILD_DIR="$VYK_WINDOWS_BUILD_DIR" -DVYK_DIST_DIR="$dist")
else
    # An earlier Windows run must not leave its tests in this build.
    windows=(-DVYK_WINDOWS_BUILD_DIR= -DVYK_DIST_DIR=)
fi

vyk_configure -DVYK_BUILD_TESTS=ON "${windows[@]}"
vyk_build

if [ "${VYK_WINDOWS:-0}" = 1 ]; then
    rm -rf "$dist"
    VYK_DIST_DIR="$dist" "$VYK_ROOT/scripts/package.sh" --no-build
fi

vyk_log "Running the tests"
cd "$VYK_BUILD_DIR"
# Tests that open windows or render text get a virtual display.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)"
