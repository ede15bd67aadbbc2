#!/usr/bin/env bash
# Builds the state-chunk and preset-file fuzzers (clang 14, libFuzzer, address and
# undefined-behaviour sanitizers) in a build directory of their own and runs both at once,
# niced, one job each, from the regression corpus in tests/state/corpus. Inputs that crash,
# hang or leave the processor unsound land in $VYK_FUZZ_BUILD_DIR/artifacts, beside the logs;
# copy the ones you fix into tests/state/corpus so every test run replays them. Inputs may reach 16 KiB: a state of
# the cabinet product with its longest impulse response takes about 11 KiB.
#
#   scripts/fuzz-state.sh [executions per fuzzer, default 5000000]
set -euo pipefail

VYK_ROOT=$(cd "$(dirname "$0")/.." && pwd)
FUZZ_DIR=${VYK_FUZZ_BUILD_DIR:-$VYK_ROOT/build-fuzz}
runs=${1:-5000000}

launcher=()
if [ "${VYK_USE_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$VYK_ROOT" -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYK_BUILD_FUZZERS=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "${launcher[@]}" >/dev/null
nice -n 19 cmake --build "$FUZZ_DIR" --parallel 2

mkdir -p "$FUZZ_DIR/artifacts"
# The two fuzzers run side by side, one job each; their logs are in the artifacts folder.
pids=()
for fuzzer in StateChunkFuzzer PresetFileFuzzer; do
    mkdir -p "$FUZZ_DIR/corpus/$fuzzer"
    echo "==> $fuzzer, $runs executions, log in $FUZZ_DIR/artifacts/fuzz-$fuzzer.log" >&2
    nice -n 19 "$FUZZ_DIR/tests/fuzz/$fuzzer" "$FUZZ_DIR/corpus/$fuzzer" "$VYK_ROOT/tests/state/corpus" \
        -dict="$VYK_ROOT/tests/fuzz/state.dict" -runs="$runs" -max_len=16384 -timeout=10 \
        -artifact_prefix="$FUZZ_DIR/artifacts/$fuzzer-" -print_final_stats=1 > "$FUZZ_DIR/artifacts/fuzz-$fuzzer.log" 2>&1 &
    pids+=($!)
done

status=0
for i in 0 1; do
    wait "${pids[$i]}" || status=1
done
for fuzzer in StateChunkFuzzer PresetFileFuzzer; do
    log="$FUZZ_DIR/artifacts/fuzz-$fuzzer.log"
    echo "$fuzzer: $(grep -h 'stat::number_of_executed_units' "$log" | awk '{ print $2 }') executions, $(grep -h 'stat::average_exec_per_sec' "$log" | awk '{ print $2 }') per second" >&2
    grep -h -A3 'ERROR\|state fuzz:' "$log" >&2 || true
done
exit $status
