#!/usr/bin/env bash
# scripts/fuzz.sh over two real libFuzzer targets: one that runs and one that
# aborts before its first input. Every target has its line, the one that did
# not start says why, and the script fails.
#   fuzz_script_test.sh <source tree>
set -euo pipefail
source_tree=$1
command -v clang++ >/dev/null || { echo "needs clang++"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/corpus"
printf 'seed' >"$work/corpus/seed"
for target in Plain AbortsAtStart; do
    clang++ -fsanitize=fuzzer -o "$work/bin/$target" "$source_tree/tests/base/fuzzscript/$target.cpp" ||
        { echo "no libFuzzer runtime for clang++"; exit 77; }
done
printf 'Plain %s\nAbortsAtStart %s\n' "$work/corpus" "$work/corpus" >"$work/targets.txt"

status=0
LT_FUZZ_TARGETS=$work/targets.txt LT_FUZZ_BIN=$work/bin TMPDIR=$work \
    "$source_tree/scripts/fuzz.sh" 2 >"$work/out" 2>&1 || status=$?
cat "$work/out"
[ "$status" -ne 0 ] || { echo "fuzz.sh exited 0 with a target that did not start"; exit 1; }
grep -Eq '^Plain +[0-9]+ +[0-9]+ +[0-9]+ 0$' "$work/out" || { echo "no finished line for Plain"; exit 1; }
grep -q '^AbortsAtStart .*did not start: ==1==ERROR: planted start-up failure' "$work/out" ||
    { echo "no failure line for AbortsAtStart"; exit 1; }

# The one that runs, alone: the script passes.
printf 'Plain %s\n' "$work/corpus" >"$work/targets.txt"
LT_FUZZ_TARGETS=$work/targets.txt LT_FUZZ_BIN=$work/bin TMPDIR=$work "$source_tree/scripts/fuzz.sh" 2 ||
    { echo "fuzz.sh failed over a target that ran clean"; exit 1; }
