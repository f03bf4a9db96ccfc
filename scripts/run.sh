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

# The machine: a system group shared by the programs of the system, the
# folder of the machine key and the key (32 random bytes), readable by the
# group only.
group=${LUMENTIDE_GROUP:-lumentide}
getent group "$group" >/dev/null || $sudo groupadd --system "$group"
key=${LUMENTIDE_KEY_FILE:-/var/lib/lumentide/machine.key}
keydir=$(dirname "$key")
$sudo install -d -m 0750 -o root -g "$group" "$keydir"
if ! $sudo test -s "$key"; then
    tmp=$($sudo mktemp "$keydir/.machine.key.XXXXXX")
    $sudo sh -c "head -c 32 /dev/urandom > '$tmp'"
    $sudo chown root:"$group" "$tmp"
    $sudo chmod 0640 "$tmp"
    $sudo mv -n "$tmp" "$key"
    $sudo rm -f "$tmp"
fi
# A key a program made before the group existed is the group's too.
if $sudo test -L "$key" || ! $sudo test -f "$key"; then
    echo "run.sh: $key is not a plain file" >&2
    exit 1
fi
$sudo chown root:"$group" "$key"
$sudo chmod 0640 "$key"
user=$(id -un)
if [ "$(id -u)" -ne 0 ] && ! id -nG "$user" | tr ' ' '\n' | grep -qx "$group"; then
    $sudo usermod -a -G "$group" "$user"
fi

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
