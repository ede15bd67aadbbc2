#!/usr/bin/env bash
# Builds static 64-bit Windows libraries of what the framework's image and audio-file code
# links (libjpeg-turbo, libpng, FLAC, Ogg, Vorbis) from Debian's source packages, with the
# project's mingw-w64 toolchain, into $VYK_WINDOWS_DEPS (build-windows/third-party/prefix).
# zlib comes from Debian's libz-mingw-w64-dev.
#
# Debian's framework package leaves these libraries out of its sources, and Debian ships no
# Windows builds of them. Nothing is downloaded from anywhere but Debian's archive, and
# nothing lands in the repository: sources, builds and results stay in the build folder.
# The result is cached: a second run with the same source versions, compiler and script
# does nothing (delete build-windows/third-party to fetch newer Debian versions).
set -euo pipefail

source "$(dirname "$0")/windows-common.sh"

third_party=$(dirname "$VYK_WINDOWS_DEPS")
sources="$third_party/sources"
builds="$third_party/build"
prefix="$VYK_WINDOWS_DEPS"
stamp="$prefix/.vyk-third-party"

# Debian source package, the library it provides, and its CMake options. Only the static
# C libraries are built: no programs, tests, documentation or alternative APIs.
packages=(libjpeg-turbo libpng1.6 libogg libvorbis flac)
declare -A options=(
    [libjpeg-turbo]="-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF"
    [libpng1.6]="-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF"
    [libogg]="-DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF"
    [libvorbis]="-DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF"
    [flac]="-DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_FORTIFY_SOURCE=OFF -DWITH_STACK_PROTECTOR=OFF"
)

# apt-get source needs a deb-src entry. Adds one for the very archives the machine already
# installs from (deb822 or one-line format), so sources match the installed distribution.
ensure_deb_src() {
    if apt-get source --print-uris -qq libogg >/dev/null 2>&1; then
        return 0
    fi
    vyk_log "Adding deb-src entries for the configured Debian archives"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            | "${sudo[@]}" tee /etc/apt/sources.list.d/vyk-deb-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        grep -E '^deb[[:space:]]' /etc/apt/sources.list | sed 's/^deb\([[:space:]]\)/deb-src\1/' \
            | "${sudo[@]}" tee /etc/apt/sources.list.d/vyk-deb-src.list >/dev/null
    else
        echo "error: no Debian archive configured in /etc/apt to derive deb-src entries from" >&2
        return 1
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# The source version apt would fetch: the candidate, or failing that (a mirror without a
# security update's sources, say) every other version the archive lists, newest first.
fetch_source() {
    local package=$1
    (
        cd "$sources"
        apt-get source -qq --download-only "$package" >/dev/null 2>&1 && exit 0
        local version
        for version in $(apt-cache madison "$package" | awk -F'|' '/Sources/ { gsub(/ /, "", $2); print $2 }'); do
            apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1 && exit 0
        done
        echo "error: no source of $package could be fetched from the Debian archive" >&2
        exit 1
    )
}

# Unpacks the fetched .dsc (Debian's patches applied) and prints the source folder.
unpack_source() {
    local package=$1 dsc
    dsc=$(ls -1 "$sources/${package}"_*.dsc | sort -V | tail -n 1)
    local folder="$sources/unpacked/$(basename "$dsc" .dsc)"
    if [ ! -d "$folder" ]; then
        mkdir -p "$sources/unpacked"
        dpkg-source --no-check -x "$dsc" "$folder" >/dev/null
    fi
    echo "$folder"
}

build_package() {
    local package=$1 folder=$2
    vyk_log "Building $package for Windows"
    # shellcheck disable=SC2086
    cmake -S "$folder" -B "$builds/$package" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$VYK_WINDOWS_TOOLCHAIN" \
        -DVYK_WINDOWS_DEPS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_POLICY_DEFAULT_CMP0074=NEW \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        ${options[$package]} >"$builds/$package.log" 2>&1 \
        || { tail -n 30 "$builds/$package.log" >&2; return 1; }
    nice cmake --build "$builds/$package" --target install --parallel "$(nproc)" >>"$builds/$package.log" 2>&1 \
        || { tail -n 30 "$builds/$package.log" >&2; return 1; }
    if [ "$package" = libjpeg-turbo ]; then
        # The framework's JPEG reader asks for the library's internal declarations, which
        # Debian's libjpeg62-turbo-dev installs too.
        cp "$folder/jpegint.h" "$prefix/include/"
        # The framework includes the library inside a namespace of its own, after the
        # Windows headers, and names that namespace's "boolean". The library declares it
        # only when the Windows headers have not (as the same unsigned char); declare it
        # always, as the framework's bundled copy does for MinGW. The ABI is unchanged.
        sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
            "$prefix/include/jconfig.h"
        grep -qx "typedef unsigned char boolean;" "$prefix/include/jconfig.h"
    fi
}

main() {
    vyk_install_packages "${VYK_WINDOWS_PACKAGES[@]}"
    mkdir -p "$sources" "$builds"

    # Sources fetched once stay; delete build-windows/third-party to take newer Debian
    # versions (asking the archive takes seconds that a one-file rebuild should not).
    for package in "${packages[@]}"; do
        if ! compgen -G "$sources/${package}_*.dsc" >/dev/null; then
            ensure_deb_src
            fetch_source "$package"
        fi
    done

    # The cache key: the exact sources, the compiler and this script.
    local key
    key=$( {
        ls -1 "$sources"/*.dsc | xargs -n1 basename | sort
        x86_64-w64-mingw32-g++-posix --version | head -n 1
        sha256sum "$0" "$VYK_WINDOWS_TOOLCHAIN" | cut -d' ' -f1
    } | sha256sum | cut -d' ' -f1)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
        vyk_log "Third-party Windows libraries are up to date in $prefix"
        return 0
    fi

    rm -rf "$prefix" "$builds"
    mkdir -p "$prefix" "$builds"
    local start
    start=$(vyk_now)
    for package in "${packages[@]}"; do
        build_package "$package" "$(unpack_source "$package")"
    done
    echo "$key" >"$stamp"
    vyk_log "Third-party Windows libraries built in $(($(vyk_now) - start)) s into $prefix"
}

main "$@"
