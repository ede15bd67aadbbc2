#!/usr/bin/env bash
# Unpacks a product's two release archives and checks what a user gets:
#   package_check.sh DIST NAME VERSION PRODUCT-ID WINE_RUN WINE_PREFIX WINDOWS_HOST INPUT
# The Windows zip holds the VST3 bundle as Windows hosts expect it and a README naming the
# install folder; its module loads under Wine. The Linux tarball holds the VST3 and LV2
# bundles, the standalone application, vyk-render and an install note showing vyk-render
# with the product's id; every library its programs load is installed here and provided by a
# package the note lists, nothing points into a build folder, and vyk-render runs the product
# from the unpacked folder (an effect over INPUT, an instrument from the example MIDI file).
set -euo pipefail

source "$(dirname "$0")/../../scripts/windows-common.sh"

dist=$1 name=$2 version=$3 id=$4 wine_run=$5 wine_prefix=$6 windows_host=$7 input=$8
stem="$(tr ' ' '-' <<<"$name")-$version"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_file() { [ -f "$1" ] || fail "missing ${1#"$work"/}"; }

# --- Windows
zip="$dist/$stem-win64.zip"
[ -f "$zip" ] || { echo "FAIL: no $zip"; exit 1; }
unzip -q "$zip" -d "$work/win"
top="$work/win/$stem-win64"
module="$top/$name.vst3/Contents/x86_64-win/$name.vst3"
expect_file "$module"
expect_file "$top/README.txt"
[ "$(ls -A "$work/win")" = "$stem-win64" ] || fail "the zip has more than its one top folder"
grep -qF 'C:\Program Files\Common Files\VST3' "$top/README.txt" || fail "README.txt does not name the VST3 folder"
grep -q $'\r$' "$top/README.txt" || fail "README.txt lacks Windows line ends"
x86_64-w64-mingw32-objdump -f "$module" | grep -q "pei-x86-64" || fail "the zip's module is no 64-bit Windows DLL"
if ! "$wine_run" "$wine_prefix" "$windows_host" run --no-editor "$top/$name.vst3" "$work/win-run" >"$work/win-run.log" 2>&1; then
    cat "$work/win-run.log"
    fail "the zip's module does not load under Wine"
fi
grep -qx "name: $name" "$work/win-run/report.txt" 2>/dev/null || fail "the zip's module does not report its name"

# --- Linux
tarball="$dist/$stem-linux-x86_64.tar.gz"
[ -f "$tarball" ] || { echo "FAIL: no $tarball"; exit 1; }
mkdir -p "$work/linux"
tar -xzf "$tarball" -C "$work/linux"
top="$work/linux/$stem-linux-x86_64"
[ "$(ls -A "$work/linux")" = "$stem-linux-x86_64" ] || fail "the tarball has more than its one top folder"
expect_file "$top/$name.vst3/Contents/x86_64-linux/$name.so"
expect_file "$top/$name.lv2/manifest.ttl"
expect_file "$top/$name.lv2/lib$name.so"
expect_file "$top/INSTALL.txt"
[ -x "$top/$name" ] || fail "the standalone application is missing or not executable"
[ -x "$top/vyk-render" ] || fail "vyk-render is missing or not executable"
render_args=("$input")
[ "$id" -ge 55 ] && render_args=(--midi "$VYK_ROOT/examples/arpeggio-and-chords.mid")
grep -qF -- "vyk-render --product $id " "$top/INSTALL.txt" || fail "INSTALL.txt does not show vyk-render with --product $id"
grep -qF '~/.vst3' "$top/INSTALL.txt" && grep -qF '~/.lv2' "$top/INSTALL.txt" || fail "INSTALL.txt does not name ~/.vst3 and ~/.lv2"

listed=$(sed -n 's/^ *sudo apt-get install //p' "$top/INSTALL.txt")
[ -n "$listed" ] || fail "INSTALL.txt lists no runtime packages"
: >"$work/libraries"
while IFS= read -r -d '' elf; do
    short=${elf#"$top"/}
    if objdump -p "$elf" | grep -Eq '^ *(RPATH|RUNPATH) '; then
        fail "$short carries a library search path"
    fi
    missing=$(ldd "$elf" 2>/dev/null | grep "not found" || true)
    [ -z "$missing" ] || fail "$short needs libraries that are not installed: $missing"
    ldd "$elf" | awk '/=> \// { print $3 }' >>"$work/libraries"
done < <(find "$top" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' _ {} \; -print0)
for path in $(sort -u "$work/libraries"); do
    package=$(vyk_package_of "$path" || true)
    [ -n "$package" ] && tr ' ' '\n' <<<"$listed" | grep -qx -- "$package" || fail "the programs load $path, whose package ${package:-?} INSTALL.txt does not list"
done

if ! (cd "$work" && "$top/vyk-render" --quiet --product "$id" "${render_args[@]}" rendered.wav) || [ ! -s "$work/rendered.wav" ]; then
    fail "vyk-render does not run product $id from the unpacked folder"
fi

[ $failures -eq 0 ] && echo "PASS: $stem archives"
exit $((failures > 0))
