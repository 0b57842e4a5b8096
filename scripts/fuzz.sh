#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (ASan + UBSan) in build-fuzz/
# and runs each of them in turn, bounded in time, time per input and memory.
#
#   bash scripts/fuzz.sh [seconds-per-target] [target...]
#
# Inputs that add coverage go to build-fuzz/scratch/<target>/, never into the
# tree; crashing inputs to build-fuzz/scratch/findings/<target>/. With
# NAVOKET_FUZZ_MERGE=1 the new inputs that add coverage are merged into
# fuzz/corpus/<target>/ at the end (review them before committing).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
bash scripts/install-deps.sh

build=build-fuzz
scratch=$build/scratch
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNAVOKET_FUZZ=ON -DNAVOKET_WERROR=ON -DNAVOKET_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target navoket_fuzzers

if (($#)); then
    targets=("$@")
else
    targets=()
    for corpus in fuzz/corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
fi

# The settings targets write and flush a file for every input; on a memory
# file system that costs little.
if [[ -d /dev/shm && -w /dev/shm ]]; then
    export TMPDIR=/dev/shm
fi

failed=()
summary=()
for target in "${targets[@]}"; do
    program=$build/fuzz/${target}_fuzz
    [[ -x $program ]] || { echo "no fuzz target $target" >&2; exit 2; }
    mkdir -p "$scratch/$target" "$scratch/findings/$target"
    log=$scratch/$target.log
    echo "== $target: $seconds s"
    # One target at a time and niced: the machine is shared.
    if ! nice "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$scratch/findings/$target/" \
        "$scratch/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
        failed+=("$target")
        tail -n 30 "$log"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    findings=$(find "$scratch/findings/$target" -type f | wc -l)
    summary+=("$(printf '%-16s %12s execs %8s execs/s %3s findings' \
        "$target" "${runs:-?}" "${rate:-?}" "$findings")")
    if [[ ${NAVOKET_FUZZ_MERGE:-0} == 1 ]]; then
        "$program" -merge=1 "fuzz/corpus/$target" "$scratch/$target" >>"$log" 2>&1
    fi
done

printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
    echo "findings in: ${failed[*]} (inputs under $scratch/findings/)" >&2
    exit 1
fi
