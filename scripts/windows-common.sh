# Shared set-up of the Windows scripts (build-windows.sh, windows-third-party.sh,
# test-windows.sh, package.sh): where the Windows build lives and what it needs installed.
# Sourced, not run.

source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

VYK_WINDOWS_BUILD_DIR=${VYK_WINDOWS_BUILD_DIR:-$VYK_ROOT/build-windows}
VYK_WINDOWS_DEPS=${VYK_WINDOWS_DEPS:-$VYK_WINDOWS_BUILD_DIR/third-party/prefix}
VYK_WINDOWS_TOOLCHAIN=$VYK_ROOT/cmake/MingwW64Toolchain.cmake

# Debian packages of the cross build: the posix-thread compilers, Windows zlib, dpkg-dev
# for unpacking the third-party source packages, and GoogleTest's sources for the Windows
# build's own test (tests/windows/native).
VYK_WINDOWS_PACKAGES=(
    cmake ninja-build pkg-config dpkg-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev
    juce-modules-source googletest
)

# What the Windows test adds: Wine with a virtual display, and the archive tools.
VYK_WINDOWS_TEST_PACKAGES=(wine64 xvfb xauth zip unzip)

# Prints the Debian package that installed a library, under whichever of its names (the
# link or the file it points to, with or without the /usr prefix that usrmerge adds) dpkg
# registered it.
vyk_package_of() {
    local real candidate
    real=$(readlink -f "$1")
    for candidate in "$1" "$real" "${1#/usr}" "${real#/usr}" "/usr$1" "/usr$real"; do
        if dpkg -S "$candidate" >/dev/null 2>&1; then
            dpkg -S "$candidate" | head -n 1 | cut -d: -f1
            return 0
        fi
    done
    return 1
}

# Seconds since the epoch, for the timings the scripts print.
vyk_now() { date +%s; }
