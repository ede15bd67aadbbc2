#!/usr/bin/env bash
# Builds the audio-file fuzzer (clang 14, libFuzzer, address and undefined-behaviour
# sanitizers) in a build directory of its own and runs it, niced and as one job per core
# (VYK_FUZZ_JOBS, default 2), from seeds that sox makes here and from the regression corpus
# in tests/fuzz/audio-corpus. Inputs that crash, hang, leak or make the reader return unsound
# audio land in $VYK_FUZZ_BUILD_DIR/artifacts; copy the ones you fix into
# tests/fuzz/audio-corpus so every test run replays them.
#
# The reader decodes through libsndfile. Debian's build of it has no coverage
# instrumentation, so libFuzzer would see only our wrapper; the script therefore builds
# libsndfile once from Debian's own source package (apt-get source), with the same
# sanitizers and coverage, into $VYK_FUZZ_BUILD_DIR/libsndfile, and links the fuzzer with it.
# Its codec libraries (FLAC, Ogg, Vorbis, Opus, mpg123, LAME) stay Debian's.
#
#   scripts/fuzz-audio.sh [executions in all jobs together, default 10000000]
set -euo pipefail

VYK_ROOT=$(cd "$(dirname "$0")/.." && pwd)
FUZZ_DIR=${VYK_FUZZ_BUILD_DIR:-$VYK_ROOT/build-fuzz}
SNDFILE_DIR=$FUZZ_DIR/libsndfile
SEED_DIR=$FUZZ_DIR/audio-seeds
runs=${1:-10000000}

log() { printf '==> %s\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        echo "error: need root or sudo to run: $*" >&2
        return 1
    fi
}

# The packages the instrumented libsndfile is built against, and the tools this script uses.
install_missing() {
    local missing=()
    for pkg in clang-14 cmake ninja-build dpkg-dev sox libflac-dev libogg-dev libvorbis-dev \
        libopus-dev libmpg123-dev libmp3lame-dev; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "Installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt-get source needs deb-src entries. They are added for the archive this machine already
# installs from, and nowhere else.
ensure_deb_src() {
    [ -n "$(apt-cache showsrc libsndfile 2>/dev/null)" ] && return 0
    local list=/etc/apt/sources.list.d/vyk-deb-src
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        log "Adding deb-src entries for the archive in debian.sources"
        sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$list.sources" >/dev/null
    elif grep -qs '^deb ' /etc/apt/sources.list; then
        log "Adding deb-src lines for the archive in sources.list"
        sed -n -e 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee "$list.list" >/dev/null
    else
        echo "error: no Debian archive found in the apt sources to take deb-src entries from" >&2
        return 1
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

# The flags libsndfile is built with. Its parse log is left without coverage: formatting text
# tells the fuzzer nothing new, and with comparison tracing it took half of every execution.
sndfile_flags() {
    echo "-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link" \
        "-fsanitize-coverage-ignorelist=$SNDFILE_DIR/coverage-ignorelist.txt"
}

# libsndfile from Debian's source package (with Debian's patches), built once per version.
build_sndfile() {
    local stamp=$SNDFILE_DIR/install/version
    local installed
    installed=$(dpkg-query -W -f='${Version}' libsndfile1 2>/dev/null || true)
    if [ -f "$stamp" ] && [ -f "$SNDFILE_DIR/install/lib/libsndfile.so" ] && [ "$(cat "$stamp")" = "$installed $(sndfile_flags)" ]; then
        return 0
    fi
    ensure_deb_src
    log "Building libsndfile $installed from Debian's source with the fuzzer's instrumentation"
    rm -rf "$SNDFILE_DIR"
    mkdir -p "$SNDFILE_DIR/source"
    # The installed version's source if the archive still has it, else the current one.
    (cd "$SNDFILE_DIR/source" && { apt-get source -qq "libsndfile=$installed" 2>/dev/null || apt-get source -qq libsndfile; })
    local src
    src=$(find "$SNDFILE_DIR/source" -mindepth 1 -maxdepth 1 -type d -name 'libsndfile-*' | head -n 1)
    [ -f "$src/CMakeLists.txt" ] || { echo "error: apt-get source libsndfile gave no source tree" >&2; return 1; }

    printf 'fun:psf_log_printf\nfun:log_putchar\nfun:psf_log_SF_INFO\n' >"$SNDFILE_DIR/coverage-ignorelist.txt"
    local flags
    flags=$(sndfile_flags)
    cmake -S "$src" -B "$SNDFILE_DIR/build" -G Ninja -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_INSTALL_PREFIX="$SNDFILE_DIR/install" -DCMAKE_INSTALL_LIBDIR=lib \
        -DBUILD_SHARED_LIBS=ON -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
        -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON \
        -DINSTALL_MANPAGES=OFF >"$SNDFILE_DIR/configure.log"
    nice -n 19 cmake --build "$SNDFILE_DIR/build" --parallel 2 >"$SNDFILE_DIR/build.log"
    cmake --install "$SNDFILE_DIR/build" >/dev/null
    # Record the version that was built, as it may differ from the installed one.
    basename "$(find "$SNDFILE_DIR/source" -maxdepth 1 -name '*.dsc' | head -n 1)" .dsc | sed 's/^libsndfile_//' >"$SNDFILE_DIR/install/built-from"
    echo "$installed $flags" >"$stamp"
}

# Small files of every encoding the reader must take: tenths of a second at 8 kHz, so one
# execution is cheap and mutations stay near the headers.
make_seeds() {
    [ -f "$SEED_DIR/complete" ] && return 0
    log "Making seed files with sox in $SEED_DIR"
    rm -rf "$SEED_DIR"
    mkdir -p "$SEED_DIR"
    local tone=(synth 0.05 sine 440 vol 0.5)
    local music=(synth 0.3 sine 440 sine 1250 vol 0.5 : synth 0.05 whitenoise vol 0.3)
    while read -r name options; do
        # shellcheck disable=SC2086
        sox -n -r 8000 $options "$SEED_DIR/$name" "${tone[@]}"
    done <<'EOF'
pcm8.wav -c 1 -b 8 -e unsigned-integer
pcm16.wav -c 2 -b 16
pcm24.wav -c 2 -b 24
pcm32.wav -c 1 -b 32
float32.wav -c 2 -e floating-point -b 32
float64.wav -c 1 -e floating-point -b 64
ulaw.wav -c 1 -e u-law
alaw.wav -c 2 -e a-law
ima-adpcm.wav -c 2 -e ima-adpcm
ms-adpcm.wav -c 1 -e ms-adpcm
extensible.wav -c 3 -b 16
pcm16.aiff -c 2 -b 16
pcm24.aiff -c 1 -b 24
float32.aifc -c 1 -e floating-point -b 32
EOF
    sox -n -r 8000 -c 2 -b 16 "$SEED_DIR/pcm16.flac" "${music[@]}"
    sox -n -r 8000 -c 1 -b 24 -C 0 "$SEED_DIR/pcm24.flac" "${music[@]}"
    sox -n -r 8000 -c 2 -b 16 "$SEED_DIR/silence.flac" trim 0 0.1
    touch "$SEED_DIR/complete"
}

launcher=()
if [ "${VYK_USE_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

install_missing
build_sndfile
make_seeds

cmake -S "$VYK_ROOT" -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYK_BUILD_FUZZERS=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DVYK_FUZZ_SNDFILE_DIR="$SNDFILE_DIR/install" \
    "${launcher[@]}" >/dev/null
nice -n 19 cmake --build "$FUZZ_DIR" --target AudioFileFuzzer --parallel 2

fuzzer=AudioFileFuzzer
mkdir -p "$FUZZ_DIR/artifacts" "$FUZZ_DIR/corpus/$fuzzer"
output=$FUZZ_DIR/artifacts/$fuzzer.log
jobs=${VYK_FUZZ_JOBS:-2}
log "$fuzzer, $runs executions in $jobs jobs, libsndfile $(cat "$SNDFILE_DIR/install/built-from") instrumented;" \
    "output in $output and $FUZZ_DIR/artifacts/fuzz-*.log"
rm -f "$FUZZ_DIR"/artifacts/fuzz-*.log
# One job per core, sharing the corpus folder. The decoders' own notes on damaged streams
# (mpg123 writes one per bad frame header) go nowhere: -close_fd_mask=2 keeps only what
# libFuzzer and the sanitizers report. A smaller quarantine keeps freed memory in cache; it
# still holds far more than one input allocates, so a use after free is still caught. Some
# inputs cost a thousand times the median (an AIFF comment chunk claiming 65535 comments
# makes libsndfile log a failed read for each); the schedule picks such inputs less often.
(cd "$FUZZ_DIR/artifacts" && ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32} nice -n 19 \
    "$FUZZ_DIR/tests/fuzz/$fuzzer" "$FUZZ_DIR/corpus/$fuzzer" "$SEED_DIR" "$VYK_ROOT/tests/fuzz/audio-corpus" \
    -jobs="$jobs" -workers="$jobs" -runs=$(((runs + jobs - 1) / jobs)) -close_fd_mask=2 -entropic_scale_per_exec_time=1 \
    -dict="$VYK_ROOT/tests/fuzz/audio.dict" -max_len=8192 -timeout=10 \
    -artifact_prefix="$FUZZ_DIR/artifacts/$fuzzer-" -print_final_stats=1) 2>&1 | tee "$output"

# Each job's log ends with "Done N runs" when it ran all its executions without a fault.
status=0
total=0
for job_log in "$FUZZ_DIR"/artifacts/fuzz-*.log; do
    done_runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$job_log")
    if [ -z "$done_runs" ]; then
        log "$(basename "$job_log") stopped early:"
        grep -E "^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)" "$job_log" >&2 || tail -n 20 "$job_log" >&2
        status=1
    else
        total=$((total + done_runs))
        grep -E "^(#[0-9]+ +DONE|stat::)" "$job_log" | sed "s/^/$(basename "$job_log" .log): /" >&2
    fi
done
log "$total executions in all"

# Our own checks write why they failed to stderr, which the jobs closed: replay each input
# that stopped a job to show it.
for artifact in "$FUZZ_DIR"/artifacts/"$fuzzer"-{crash,leak,timeout,oom}-*; do
    [ -f "$artifact" ] || continue
    log "Replaying $(basename "$artifact"):"
    "$FUZZ_DIR/tests/fuzz/$fuzzer" "$artifact" 2>&1 | grep -E "audio fuzz:|ERROR|SUMMARY" >&2 || true
done

# Undefined behaviour stops the fuzzer in our code, but inside libsndfile it is only reported,
# once per place: the library is not ours to mend, and the reader must survive it. List it.
if grep -qs "libsndfile.*runtime error" "$FUZZ_DIR"/artifacts/fuzz-*.log; then
    log "Undefined behaviour inside libsndfile (reported, not fatal):"
    cat "$FUZZ_DIR"/artifacts/fuzz-*.log | grep -o "src/[^ ]*: runtime error: .*" | sort -u >&2
fi
exit "$status"
