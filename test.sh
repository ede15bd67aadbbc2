#!/usr/bin/env bash
# Installs what is missing, builds everything in Release and runs the whole test suite.
# Exits non-zero on any failure.
set -euo pipefail

source "$(dirname "$0")/scripts/common.sh"

vyk_install_dependencies
vyk_configure -DVYK_BUILD_TESTS=ON
vyk_build

vyk_log "Running the tests"
cd "$VYK_BUILD_DIR"
# Tests that open windows or render text get a virtual display.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)"
