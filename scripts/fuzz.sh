#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for the given number
# of seconds (default 60), all at once (LT_FUZZ_JOBS caps how many run at a
# time), each on a scratch copy of its corpus so the committed corpus stays
# as it is. Prints one line per target: executions, executions per second,
# coverage and findings; exits 1 when any target found something. The inputs
# that made a target fail are kept in the scratch folder named at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${LT_FUZZ_JOBS:-$(nproc)}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh)" >&2; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target lt_fuzz_targets
bin=build/fuzz/bin
work=$(mktemp -d "${TMPDIR:-/tmp}/lt-fuzz.XXXXXX")
scratch=$(mktemp -d /dev/shm/lt-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

run_target() {
    local target=$1 corpus=$2 dir=$work/$1
    mkdir -p "$dir/corpus" "$dir/found" "$scratch/$1"
    cp -r "$corpus"/. "$dir/corpus/"
    # The files a target writes go to memory: syncing them to disk would
    # make the disk, not the code, the measure. -timeout: an input that
    # hangs is a finding, not a stalled run (a minute, so a machine busy
    # with other work does not pass for one).
    TMPDIR=$scratch/$1 "$bin/$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
        -artifact_prefix="$dir/found/" "$dir/corpus" >"$dir/log" 2>&1 || true
}

mapfile -t targets <build/fuzz/fuzz-targets.txt
for line in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_target $line &
done
wait

failed=0
printf '%-30s %12s %8s %8s %s\n' target executions exec/s cov findings
for line in "${targets[@]}"; do
    target=${line%% *}
    dir=$work/$target
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
    found=$(find "$dir/found" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    # A run that ended without its final statistics died some other way.
    if [ -z "$execs" ] && [ "$found" -eq 0 ]; then found=1; fi
    [ "$found" -gt 0 ] && failed=1
    printf '%-30s %12s %8s %8s %s\n' "$target" "${execs:-?}" "${rate:-?}" "${cov:-?}" "$found"
done
echo "logs and failing inputs: $work"
exit $failed
