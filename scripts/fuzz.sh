#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for the given number
# of seconds (default 60), all at once (LT_FUZZ_JOBS caps how many run at a
# time), each on a scratch copy of its corpus so the committed corpus stays
# as it is. Prints one line per target: executions, executions per second,
# coverage and findings, or why a target did not start (the first error line
# of its log); exits 1 when any target did not start or found something. The
# inputs that made a target fail are kept in the folder named at the end.
#   LT_FUZZ_TARGETS  a list of "<target> <corpus>" lines and LT_FUZZ_BIN the
#                    folder of those targets, run as they are (no build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${LT_FUZZ_JOBS:-$(nproc)}
if [ -n "${LT_FUZZ_TARGETS:-}" ]; then
    list=$LT_FUZZ_TARGETS
    bin=${LT_FUZZ_BIN:?LT_FUZZ_BIN names the folder of the targets}
else
    command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh)" >&2; exit 2; }
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz --target lt_fuzz_targets
    list=build/fuzz/fuzz-targets.txt
    bin=build/fuzz/bin
fi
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

mapfile -t targets <"$list"
[ ${#targets[@]} -gt 0 ] || { echo "fuzz.sh: no targets in $list" >&2; exit 2; }
for line in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_target $line &
done
wait

# A line for every target, whatever its log holds: no step of the summary may
# end the script.
failed=0
printf '%-30s %12s %8s %8s %s\n' target executions exec/s cov findings
for line in "${targets[@]}"; do
    target=${line%% *}
    log=$work/$target/log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -1 || true)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" 2>/dev/null | tail -1 || true)
    cov=$({ grep -o 'cov: [0-9]*' "$log" 2>/dev/null || true; } | tail -1 | cut -d' ' -f2)
    found=$(find "$work/$target/found" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
        -o -name 'oom-*' \) 2>/dev/null | wc -l)
    # A target that never reached its first input (a start-up abort, a
    # missing library) found nothing: it did not run.
    if [ "$found" -eq 0 ] && ! grep -q 'INITED' "$log" 2>/dev/null; then
        reason=$({ grep -m1 -E 'ERROR|error|Abort|abort|fault|not found' "$log" 2>/dev/null ||
                   head -1 "$log" 2>/dev/null || true; } | head -1)
        failed=1
        printf '%-30s did not start: %s\n' "$target" "${reason:-no log}"
        continue
    fi
    # A run that ended without its final statistics died some other way.
    if [ -z "$execs" ] && [ "$found" -eq 0 ]; then found=1; fi
    [ "$found" -gt 0 ] && failed=1
    printf '%-30s %12s %8s %8s %s\n' "$target" "${execs:-?}" "${rate:-?}" "${cov:-?}" "$found"
done
echo "logs and failing inputs: $work"
exit $failed
