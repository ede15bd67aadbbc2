#!/usr/bin/env bash
# Builds DIR/lv2blk: the shared LV2 timing host (../shared/tools/lv2blk.c) given the LV2
# worker feature, which some peers (the dragonfly reverbs, guitarix) require before they
# instantiate. None of them schedules work while processing at its defaults, so a worker that
# drops its jobs serves.
#
#   bench/lv2blk-worker.sh DIR [LV2BLK_SOURCE]
set -euo pipefail

out="$1"
source_file="${2:-$(cd "$(dirname "$0")/.." && pwd)/../shared/tools/lv2blk.c}"
mkdir -p "$out"

sed -e 's|#include <lv2/options/options.h>|#include <lv2/options/options.h>\n#include <lv2/worker/worker.h>\nstatic LV2_Worker_Status dropWork (LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) { (void) h; (void) size; (void) data; return LV2_WORKER_SUCCESS; }|' \
    -e 's|    const LV2_Feature\* features\[\] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, NULL };|    LV2_Worker_Schedule schedule = { NULL, dropWork };\n    LV2_Feature workerFeature = { LV2_WORKER__schedule, \&schedule };\n    const LV2_Feature* features[] = { \&mapFeature, \&unmapFeature, \&optionsFeature, \&boundedFeature, \&workerFeature, NULL };|' \
    "$source_file" > "$out/lv2blk.c"
grep -q workerFeature "$out/lv2blk.c" || { echo "lv2blk-worker.sh: could not add the worker feature to lv2blk.c" >&2; exit 1; }
gcc -O2 -o "$out/lv2blk" "$out/lv2blk.c" $(pkg-config --cflags --libs lilv-0) -lsndfile
