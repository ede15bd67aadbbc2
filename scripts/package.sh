#!/usr/bin/env bash
# Writes the release packages of every product the build ships into dist/:
#
#   Vyk-Pellan-De-Esser-0.4.0-win64.zip          the Windows VST3 bundle and a README
#   Vyk-Pellan-De-Esser-0.4.0-linux-x86_64.tar.gz the Linux VST3 and LV2 bundles, the
#                                                 standalone application, vyk-render and
#                                                 an install note
#
#   scripts/package.sh                      builds the Linux (build/) and Windows
#                                           (build-windows/) products first
#   scripts/package.sh -DVYK_PRODUCTS=8,9   CMake options go to both builds
#   scripts/package.sh --no-build           packages what the two builds hold
#
# VYK_BUILD_DIR, VYK_WINDOWS_BUILD_DIR and VYK_DIST_DIR choose other folders.
set -euo pipefail

source "$(dirname "$0")/windows-common.sh"

dist=${VYK_DIST_DIR:-$VYK_ROOT/dist}
build=true
if [ "${1:-}" = "--no-build" ]; then
    build=false
    shift
fi

products_of() { cut -f1 "$1/vyk-products.txt"; }

if $build; then
    vyk_install_dependencies
    vyk_install_packages zip
    vyk_configure "$@"
    targets=(vyk-render)
    for target in $(products_of "$VYK_BUILD_DIR"); do
        targets+=("${target}_All")
    done
    vyk_build --target "${targets[@]}"
    "$VYK_ROOT/scripts/build-windows.sh" "$@"
fi

for folder in "$VYK_BUILD_DIR" "$VYK_WINDOWS_BUILD_DIR"; do
    [ -f "$folder/vyk-products.txt" ] || { echo "error: no configured build in $folder" >&2; exit 1; }
done
if [ "$(products_of "$VYK_BUILD_DIR")" != "$(products_of "$VYK_WINDOWS_BUILD_DIR")" ]; then
    echo "error: the Linux and Windows builds ship different products; configure both with the same VYK_PRODUCTS" >&2
    exit 1
fi

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
mkdir -p "$dist"

# Archives list their files sorted, owned by root and dated to the last commit, so two
# archives differ only where their files do.
epoch=$(git -C "$VYK_ROOT" log -1 --format=%ct 2>/dev/null || echo 0)
make_tar() { tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -C "$staging" -cf - "$2" | gzip -9n >"$1"; }
make_zip() { (cd "$staging" && find "$2" -exec touch -d "@$epoch" {} + && rm -f "$1" && find "$2" | sort | zip -qX "$1" -@); }

# Libraries the framework opens at run time for its windows, beside the linked ones.
loaded_libraries="libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2"

# The Debian packages that provide every shared library these ELF files load, directly or
# through another library, and a font for the window's text.
runtime_packages() {
    local lib path
    echo fonts-dejavu-core
    for lib in $loaded_libraries; do
        path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }')
        [ -n "$path" ] || { echo "error: $lib is not installed here" >&2; return 1; }
        echo "$path"
        ldd "$path" | awk '/=> \// { print $3 }'
    done >"$staging/libraries"
    for f in "$@"; do
        if ldd "$f" | grep -q "not found"; then
            echo "error: $f needs libraries that are not installed here" >&2
            return 1
        fi
        ldd "$f" | awk '/=> \// { print $3 }'
    done >>"$staging/libraries"
    for path in $(sort -u "$staging/libraries"); do
        vyk_package_of "$path" || { echo "error: no Debian package provides $path" >&2; return 1; }
    done | sort -u
}

# The catalog id of a product target (VykProduct08 is 8); instruments are 55 and up.
product_id() { echo $((10#${1#VykProduct})); }
is_instrument() { [ "$(product_id "$1")" -ge 55 ]; }

package_windows() {
    local target=$1 name=$2 version=$3 top=$4
    local kind=effect
    is_instrument "$target" && kind=instrument
    local bundle="$VYK_WINDOWS_BUILD_DIR/${target}_artefacts/Release/VST3/$name.vst3"
    [ -f "$bundle/Contents/x86_64-win/$name.vst3" ] || { echo "error: no Windows build of $name in $bundle" >&2; return 1; }
    mkdir -p "$staging/$top"
    cp -r "$bundle" "$staging/$top/"
    sed -e "s/@NAME@/$name/g" -e "s/@VERSION@/$version/g" -e "s/@KIND@/$kind/g" "$VYK_ROOT/scripts/package/README-windows.txt" \
        | sed 's/$/\r/' >"$staging/$top/README.txt"
    make_zip "$dist/$top.zip" "$top"
    echo "  $dist/$top.zip"
}

package_linux() {
    local target=$1 name=$2 version=$3 top=$4
    local artefacts="$VYK_BUILD_DIR/${target}_artefacts/Release"
    local shipped=("$artefacts/VST3/$name.vst3" "$artefacts/LV2/$name.lv2" "$artefacts/Standalone/$name"
        "$VYK_BUILD_DIR/tools/render/vyk-render")
    # vyk-render runs an effect over an audio file and plays an instrument from a MIDI file.
    local id render_what render_use
    id=$(product_id "$target")
    if is_instrument "$target"; then
        render_what="plays the instrument from a MIDI file on the command line"
        render_use="vyk-render --product $id --midi NOTES.mid OUT.wav"
    else
        render_what="runs the processor over audio files from the command line"
        render_use="vyk-render --product $id IN.wav OUT.wav"
    fi
    for built in "${shipped[@]}"; do
        [ -e "$built" ] || { echo "error: $built is not built" >&2; return 1; }
    done
    mkdir -p "$staging/$top"
    cp -r "${shipped[@]}" "$staging/$top/"

    local elves=()
    while IFS= read -r -d '' file; do
        elves+=("$file")
    done < <(find "$staging/$top" -type f -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' _ {} \; -print0)
    strip --strip-unneeded "${elves[@]}"
    local packages
    packages=$(runtime_packages "${elves[@]}" | tr '\n' ' ' | sed 's/ $//')

    sed -e "s/@NAME@/$name/g" -e "s/@VERSION@/$version/g" -e "s/@PACKAGES@/$packages/g" \
        -e "s|@RENDER_WHAT@|$render_what|" -e "s|@RENDER_USE@|$render_use|" \
        "$VYK_ROOT/scripts/package/INSTALL-linux.txt" >"$staging/$top/INSTALL.txt"
    make_tar "$dist/$top.tar.gz" "$top"
    echo "  $dist/$top.tar.gz"
}

vyk_log "Writing the release packages into $dist"
while IFS=$'\t' read -r target name version; do
    stem=$(tr ' ' '-' <<<"$name")-$version
    package_windows "$target" "$name" "$version" "$stem-win64"
    package_linux "$target" "$name" "$version" "$stem-linux-x86_64"
done <"$VYK_BUILD_DIR/vyk-products.txt"
