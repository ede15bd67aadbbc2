#!/usr/bin/env bash
# Builds static 64-bit Windows libraries of what the framework's image and audio-file code
# links (libjpeg-turbo, libpng, FLAC, Ogg, Vorbis) and of libsndfile, which the plug-in
# library decodes audio files with (with Opus, which libsndfile's codec support takes only
# together with FLAC, Ogg and Vorbis), from Debian's source packages, with the project's
# mingw-w64 toolchain, into $VYK_WINDOWS_DEPS (build-windows/third-party/prefix). zlib
# comes from Debian's libz-mingw-w64-dev.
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
# C libraries are built: no programs, tests, documentation or alternative APIs. Every
# library comes after those it uses.
packages=(libjpeg-turbo libpng1.6 libogg libvorbis flac opus libsndfile)
declare -A options=(
    [libjpeg-turbo]="-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF"
    [libpng1.6]="-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF"
    [libogg]="-DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF"
    [libvorbis]="-DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF"
    [flac]="-DBUILD_SHARED_LIBS=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_FORTIFY_SOURCE=OFF -DWITH_STACK_PROTECTOR=OFF"
    [opus]="-DBUILD_SHARED_LIBS=OFF -DOPUS_BUILD_PROGRAMS=OFF -DBUILD_TESTING=OFF -DOPUS_STACK_PROTECTOR=OFF -DOPUS_INSTALL_CMAKE_CONFIG_MODULE=OFF"
    # MP3 needs two more libraries and no file of ours is MP3; the experimental Speex and the
    # regression-test database stay out too. FLAC__NO_DLL: FLAC is a static library here.
    [libsndfile]="-DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DENABLE_EXPERIMENTAL=OFF -DENABLE_PACKAGE_CONFIG=OFF -DINSTALL_MANPAGES=OFF -DCMAKE_DISABLE_FIND_PACKAGE_mp3lame=ON -DCMAKE_DISABLE_FIND_PACKAGE_Mpg123=ON -DCMAKE_DISABLE_FIND_PACKAGE_Speex=ON -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON -DCMAKE_C_FLAGS=-DFLAC__NO_DLL"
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
    if [ "$package" = opus ] && [ ! -f "$folder/opus_buildtype.cmake" ]; then
        # Opus 1.3.1's release archive lacks this file of its CMake build (Debian builds it
        # with autotools); it only picks a default build type, which is given here.
        : >"$folder/opus_buildtype.cmake"
    fi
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
    if [ "$package" = libsndfile ]; then
        # libsndfile quietly drops FLAC, Ogg Vorbis and Opus when it misses one of them.
        grep -qx "#define HAVE_EXTERNAL_XIPH_LIBS 1" "$builds/$package/src/config.h" \
            || { echo "error: libsndfile was built without its FLAC, Vorbis and Opus codecs" >&2; return 1; }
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
    # The libraries' own pkg-config look-ups must find the Windows builds in the prefix,
    # never the build machine's Linux libraries.
    export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
    local start
    start=$(vyk_now)
    for package in "${packages[@]}"; do
        build_package "$package" "$(unpack_source "$package")"
    done
    echo "$key" >"$stamp"
    vyk_log "Third-party Windows libraries built in $(($(vyk_now) - start)) s into $prefix"
}

main "$@"
