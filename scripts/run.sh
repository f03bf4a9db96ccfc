#!/usr/bin/env bash
# Sets up this machine for Lumentide and starts it with the sample project:
# installs the Debian packages of scripts/deps.txt, builds the release
# preset when the program is missing or older than its sources, installs the
# machine (the group "lumentide", /var/lib/lumentide and its machine key, the
# caller in the group) and runs the program under that group, inside
# xvfb-run when there is no display. Arguments go to the program in place of
# the sample.
#   LT_BUILD_JOBS   parallel build jobs (default: all processors)
#   LUMENTIDE_KEY_FILE, LUMENTIDE_GROUP  the machine key and the system group,
#                   as the programs read them (default
#                   /var/lib/lumentide/machine.key and "lumentide")
#   LT_RUN_SECONDS  end the program after this many seconds (default: run until closed)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

scripts/install-deps.sh

# Build: configure once, then let ninja decide what is out of date; a tree
# that is up to date builds nothing.
build=build/release
program=$build/bin/Lumentide
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
[ -f "$build/build.ninja" ] || cmake --preset release -DLT_BENCH=OFF "${launcher[@]}"
cmake --build --preset release --target Lumentide -j "${LT_BUILD_JOBS:-$(nproc)}"

# The machine: the system group, the machine key and the caller in the group.
"$root/scripts/setup-machine.sh"
group=${LUMENTIDE_GROUP:-lumentide}

args=("$@")
[ ${#args[@]} -eq 0 ] && args=("$root/$build/bin/samples/sample.tdn")
run=("$root/$program" "${args[@]}")
if [ -n "${LT_RUN_SECONDS:-}" ]; then
    run=(timeout --signal=TERM --kill-after=10 "$LT_RUN_SECONDS" "${run[@]}")
fi
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "${run[@]}")
fi
# The group joined just now is not in this session yet: sg takes it.
if [ "$(id -u)" -ne 0 ]; then
    quoted=$(printf '%q ' "${run[@]}")
    exec sg "$group" -c "$quoted"
fi
exec "${run[@]}"
