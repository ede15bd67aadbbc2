#!/usr/bin/env bash
# Builds the window's tests with a sanitizer in a build directory of its own and runs them.
#
#   scripts/sanitize.sh [thread|address]
#
# thread (the default): ThreadSanitizer over opening and closing the window, and the
#   equalisers' spectrum view in it, again and again while another thread processes audio.
# address: AddressSanitizer with its leak check over the whole window and spectrum view test
#   suites.
#
# Everything, the framework's modules included, is compiled with the sanitizer, so the first
# run takes a while. The build directory is build-<sanitizer> (VYK_SANITIZE_BUILD_DIR to
# change it); the normal build is not touched. Exits non-zero when the sanitizer reports.
set -euo pipefail

source "$(dirname "$0")/common.sh"

sanitizer=${1:-thread}
case "$sanitizer" in
    thread)  filter='EditorLifecycle.*' spectrum_filter='ViewLifecycle.*' ;;
    address) filter='*' spectrum_filter='*' ;;
    *) echo "usage: $0 [thread|address]" >&2; exit 2 ;;
esac

build_dir=${VYK_SANITIZE_BUILD_DIR:-$VYK_ROOT/build-$sanitizer}
flags="-fsanitize=$sanitizer -fno-omit-frame-pointer -g"

vyk_install_dependencies

args=(-S "$VYK_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
      "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=$sanitizer" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=$sanitizer"
      -DVYK_BUILD_TESTS=ON)
if [ "${VYK_USE_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null; then
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

vyk_log "Configuring the $sanitizer sanitizer build in $build_dir"
cmake "${args[@]}" >/dev/null

vyk_log "Building the window's tests with -fsanitize=$sanitizer"
cmake --build "$build_dir" --parallel "$(nproc)" --target vykeditor_tests vykspectrum_tests

export TSAN_OPTIONS="second_deadlock_stack=1 history_size=4 ${TSAN_OPTIONS:-}"
export ASAN_OPTIONS="detect_leaks=1 ${ASAN_OPTIONS:-}"

# Without address-space randomisation: GCC's ThreadSanitizer runtime refuses some of the
# memory layouts that recent kernels hand out.
run_sanitized() {
    setarch "$(uname -m)" -R \
        xvfb-run -a -s "-screen 0 1920x1080x24" \
        "$@"
}

vyk_log "Running the window's $filter under the $sanitizer sanitizer"
run_sanitized "$build_dir/tests/editor/vykeditor_tests" --gtest_filter="$filter"

vyk_log "Running the spectrum view's $spectrum_filter under the $sanitizer sanitizer"
run_sanitized "$build_dir/tests/spectrum/vykspectrum_tests" --gtest_filter="$spectrum_filter"
