#!/usr/bin/env bash
# A Windows VST3 module as a host on a bare Windows machine needs it:
#   check_module.sh MODULE.vst3
# It is a 64-bit DLL, exports the VST3 entry points, and imports nothing but Windows
# system DLLs: no compiler runtime (libstdc++, libgcc, winpthread) and no codec or image
# library, which are all linked in.
set -euo pipefail

module=$1
objdump=x86_64-w64-mingw32-objdump

[ -f "$module" ] || { echo "FAIL: no module at $module"; exit 1; }
headers=$("$objdump" -p "$module")

grep -q "file format pei-x86-64" <<<"$headers" || { echo "FAIL: not a 64-bit Windows image"; exit 1; }
grep -Eqx "[[:space:]]+DLL" <<<"$headers" || { echo "FAIL: not a DLL"; exit 1; }

status=0
for symbol in GetPluginFactory InitDll ExitDll; do
    if ! grep -Eq "^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+$symbol$" <<<"$headers"; then
        echo "FAIL: $symbol is not exported"
        status=1
    fi
done

# The DLLs every 64-bit Windows since 7 has in System32 and that the framework uses.
system_dlls="advapi32 comctl32 comdlg32 crypt32 d2d1 dwrite dxgi gdi32 imm32 kernel32 msvcrt
ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi user32 usp10 uxtheme version
winhttp wininet winmm ws2_32 wsock32"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
echo "imports: $(tr '\n' ' ' <<<"$imports")"
[ -n "$imports" ] || { echo "FAIL: no import table"; exit 1; }
while read -r dll; do
    base=$(tr '[:upper:]' '[:lower:]' <<<"${dll%.*}")
    if ! grep -qw "$base" <<<"$system_dlls"; then
        echo "FAIL: imports $dll, which is not a Windows system DLL"
        status=1
    fi
done <<<"$imports"

size=$(stat -c %s "$module")
echo "module: $((size / 1024)) KiB"
[ $status -eq 0 ] && echo "PASS"
exit $status
