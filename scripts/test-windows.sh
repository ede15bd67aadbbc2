#!/usr/bin/env bash
# Proves the Windows builds under Wine: cross-builds them (scripts/build-windows.sh), builds
# the Linux plug-ins and console host beside them, writes the release packages into a
# scratch folder and runs the tests labelled "windows": the modules' import tables, each
# module loaded, run, stored, restored and its window opened under Wine, its report, state
# and output compared with the Linux build's, states crossing between the two, and the
# archives' layout. Exits non-zero on any failure.
#
#   scripts/test-windows.sh                      # the products of VYK_PRODUCTS (default 8)
#   scripts/test-windows.sh -DVYK_PRODUCTS=8,9   # CMake options go to both builds
set -euo pipefail

source "$(dirname "$0")/windows-common.sh"

vyk_install_dependencies
vyk_install_packages "${VYK_WINDOWS_TEST_PACKAGES[@]}"
"$VYK_ROOT/scripts/build-windows.sh" "$@"

dist="$VYK_BUILD_DIR/windows-dist"
vyk_configure -DVYK_BUILD_TESTS=ON -DVYK_WINDOWS_BUILD_DIR="$VYK_WINDOWS_BUILD_DIR" -DVYK_DIST_DIR="$dist" "$@"
targets=(vyk-vst3host vyk-render)
for target in $(cut -f1 "$VYK_BUILD_DIR/vyk-products.txt"); do
    targets+=("${target}_All")
done
vyk_build --target "${targets[@]}"

rm -rf "$dist"
VYK_DIST_DIR="$dist" "$VYK_ROOT/scripts/package.sh" --no-build

vyk_log "Running the Windows tests under Wine"
cd "$VYK_BUILD_DIR"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --label-regex '^windows$' --parallel "$(nproc)"
