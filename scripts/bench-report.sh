#!/usr/bin/env bash
# Builds the benches of the release preset (the target benches: each bench
# and what it runs, no tests), runs every benchmark of bench/ and writes
# bench/RESULTS.md: the commit, the date, the load average, and for each bench
# its ratio to the peer measured in the same run beside the goal, then every
# counter, each as min - median - max over the runs.
#
# usage: scripts/bench-report.sh [--quick] [--runs N]
#   --quick   one run of each bench (min = median = max)
#   --runs N  runs of each bench (default 3)
# Benches that need an X server get one of their own (3840 x 1080) when DISPLAY is unset;
# those that need root for a veth pair report their skip without it.
# LT_BENCHES="bench_a bench_b" narrows a run to those benches (a report of
# part of bench/, for trying one out).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=3
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) runs=1 ;;
        --runs) runs=${2:?--runs needs a count}; shift ;;
        *) echo "usage: $0 [--quick] [--runs N]" >&2; exit 2 ;;
    esac
    shift
done

export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
cmake --preset release >/dev/null
cmake --build --preset release -j "${LT_BENCH_JOBS:-6}" --target benches
bin=build/release/bin

xvfb_pid=""
work=$(mktemp -d)
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        # Wide enough for two 1920 x 1080 screen windows side by side (bench_playback).
        Xvfb ":$n" -screen 0 3840x1080x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
        export DISPLAY=":$n"
        break
    done
fi

# Every bench target of bench/, in the order of its folders.
benches=${LT_BENCHES:-$(sed -n 's/^[[:space:]]*lt_bench(\([A-Za-z0-9_]*\).*/\1/p' bench/*/CMakeLists.txt)}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for b in $benches; do
    for r in $(seq "$runs"); do
        echo "bench-report: $b run $r of $runs" >&2
        if [ ! -x "$bin/$b" ]; then
            echo '{"missing": true}' >"$work/$b.$r.json"
            continue
        fi
        timeout 1800 "$bin/$b" --benchmark_format=json --benchmark_out="$work/$b.$r.json" \
            --benchmark_out_format=json >"$work/$b.$r.out" 2>"$work/$b.$r.err" ||
            echo "exit $?" >>"$work/$b.$r.err"
    done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$work" "$runs" "$load_before" "$load_after" bench/goals.tsv >bench/RESULTS.md <<'EOF'
import json, os, re, statistics, subprocess, sys

work, runs, load_before, load_after, goals_file = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
goals = []
for line in open(goals_file, encoding="utf-8"):
    if not line.strip() or line.startswith("#"):
        continue
    bench, pattern, counter, goal, peer = line.rstrip("\n").split("\t")
    goals.append((bench, re.compile(pattern), counter, goal, peer))

def fmt(v):
    a = abs(v)
    if a == 0:
        return "0"
    if a >= 1e6:
        return f"{v / 1e6:.3g} M"
    if a >= 1e4:
        return f"{v / 1e3:.3g} k"
    if a >= 100:
        return f"{v:.0f}"
    return f"{v:.3g}"

def spread(values):
    if not values:
        return "-"
    lo, mid, hi = min(values), statistics.median(values), max(values)
    return fmt(mid) if runs == 1 else f"{fmt(lo)} - {fmt(mid)} - {fmt(hi)}"

commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
# The report being written is no change to the tree it measures.
dirty = subprocess.run(["git", "status", "--porcelain", "--untracked-files=no", "--", ".", ":!bench/RESULTS.md"],
                       capture_output=True, text=True).stdout.strip()
date = subprocess.run(["date", "-u", "+%Y-%m-%d %H:%M UTC"], capture_output=True, text=True).stdout.strip()
print("# Benchmark results\n")
print("Written by `scripts/bench-report.sh`" + (" --quick" if runs == 1 else "") + "; do not edit by hand.\n")
print(f"- Commit: {commit}" + (" (with uncommitted changes)" if dirty else ""))
print(f"- Date: {date}")
print(f"- Load average (1, 5, 15 min): {load_before} before, {load_after} after")
print(f"- Cores: {os.cpu_count()}; release build; {runs} run{'s' if runs != 1 else ''} of each bench")
print("- Figures: " + ("one run each" if runs == 1 else "min - median - max over the runs") + "\n")

benches = []
for name in sorted(os.listdir(work)):
    m = re.match(r"(.+)\.(\d+)\.json$", name)
    if m and m.group(1) not in benches:
        benches.append(m.group(1))
order = subprocess.run(["sh", "-c", "sed -n 's/^[[:space:]]*lt_bench(\\([A-Za-z0-9_]*\\).*/\\1/p' bench/*/CMakeLists.txt"],
                       capture_output=True, text=True).stdout.split()
benches.sort(key=lambda b: order.index(b) if b in order else len(order))

results = {}  # bench -> {benchmark name -> {counter -> [values]}}
notes = {}
for b in benches:
    results[b] = {}
    for r in range(1, runs + 1):
        path = os.path.join(work, f"{b}.{r}.json")
        try:
            data = json.load(open(path))
        except (OSError, ValueError):
            err = open(os.path.join(work, f"{b}.{r}.err"), errors="replace").read().strip().splitlines()
            notes.setdefault(b, f"no result ({err[-1] if err else 'no output'})")
            continue
        if data.get("missing"):
            notes[b] = "not built in this configuration"
            continue
        for bm in data.get("benchmarks", []):
            entry = results[b].setdefault(bm["name"], {})
            if bm.get("error_occurred"):
                entry.setdefault("_skipped", bm.get("error_message", "skipped"))
                continue
            unit = bm.get("time_unit", "")
            for k, v in bm.items():
                if k in ("real_time", "cpu_time") and unit:
                    k = f"{k}_{unit}"
                if k in ("name", "run_name", "run_type", "family_index", "per_family_instance_index",
                         "repetitions", "repetition_index", "threads", "iterations", "time_unit",
                         "aggregate_name", "aggregate_unit", "label"):
                    continue
                if isinstance(v, (int, float)) and not isinstance(v, bool):
                    entry.setdefault(k, []).append(float(v))

print("## Ratios against the peers\n")
print("| bench | benchmark | counter | peer | goal | measured |")
print("|---|---|---|---|---|---|")
for b, pattern, counter, goal, peer in goals:
    matched = False
    for name, counters in results.get(b, {}).items():
        if not pattern.search(name):
            continue
        matched = True
        if "_skipped" in counters and counter not in counters:
            value = "skipped: " + counters["_skipped"].replace("|", "/")
        else:
            value = spread(counters.get(counter, []))
        print(f"| {b} | {name} | `{counter}` | {peer} | {goal} | {value} |")
    if not matched:
        print(f"| {b} | {pattern.pattern} | `{counter}` | {peer} | {goal} | {notes.get(b, 'no result')} |")

print("\n## Every counter\n")
for b in benches:
    print(f"### {b}\n")
    if not results[b]:
        print(notes.get(b, "no result") + "\n")
        continue
    for name, counters in results[b].items():
        if "_skipped" in counters and len(counters) == 1:
            print(f"- `{name}`: skipped: {counters['_skipped']}")
            continue
        shown = ", ".join(f"`{k}` {spread(v)}" for k, v in counters.items() if k != "_skipped")
        print(f"- `{name}`: {shown}")
    print()
EOF
echo "bench-report: wrote bench/RESULTS.md" >&2
