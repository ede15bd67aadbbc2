#!/usr/bin/env bash
# Runs a Windows program under Debian's wine64 with a quiet, project-local Wine prefix:
#   wine_run.sh WINEPREFIX PROGRAM.exe [ARGS...]
# Absolute Unix paths among the arguments are passed as Z: paths, the drive Wine maps to /.
# Needs a display for windows (test.sh and test-windows.sh run under xvfb-run).
set -euo pipefail

export WINEPREFIX=$1
shift
# No debug chatter, no prompts to install Wine's .NET or HTML engines.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)

args=()
for arg in "$@"; do
    case "$arg" in
        /*) args+=("Z:$arg") ;;
        *) args+=("$arg") ;;
    esac
done

mkdir -p "$WINEPREFIX"
# The first run creates the prefix; serialise that so parallel tests do not race on it.
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot --init >/dev/null 2>&1 || true
fi
flock -u 9

exec "$wine" "${args[@]}"
