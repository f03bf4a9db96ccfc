#!/usr/bin/env bash
# The README's run command on fresh clones: once as root, once as a user
# made for the test. Each run must build (the second run of a clone builds
# nothing), leave the machine key 0640 root:lumentide and reach the main
# window with the sample. The clones share one compiler cache, so the user's
# build costs what linking costs; the first build is the real price (a few
# minutes at four jobs).
#   run_command_test.sh <source tree> root|user
set -euo pipefail
source_tree=$1
as_whom=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root (useradd, the machine key)"; exit 77
fi
for tool in git useradd xvfb-run ccache; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 77; }
done

# The README's own text: the first command of its "Run Lumentide" line.
command=$(grep -m1 '^- Run Lumentide' "$source_tree/README.md" | sed -n 's/[^`]*`\([^`]*\)`.*/\1/p')
[ -n "$command" ] || { echo "README has no run command"; exit 1; }
echo "run command: $command"

# One program instance per machine: runs from other trees wait their turn.
exec 9>/tmp/lumentide-run-command.lock
flock 9

work=$(mktemp -d /tmp/lt-run-command.XXXXXX)
# One compiler cache for every run of this test, kept between runs: the
# builds after the first cost what linking costs.
shared_cache=/var/tmp/lumentide-run-command-ccache
user=lt-run-$$
cleanup() {
    # A process left behind (an X server whose runner was cut short) would
    # outlive the test holding its descriptors; the user's go with the user.
    pkill -KILL -u "$user" >/dev/null 2>&1 || true
    [ -z "${play_xvfb:-}" ] || kill "$play_xvfb" >/dev/null 2>&1 || true
    userdel -r "$user" >/dev/null 2>&1 || true
    rm -f "/etc/sudoers.d/$user"
    rm -rf "$work"
}
trap cleanup EXIT
chmod 0755 "$work"
mkdir -p "$work/lib"
export CCACHE_DIR=$shared_cache CCACHE_BASEDIR=/ CCACHE_NOHASHDIR=1 CCACHE_UMASK=000
mkdir -p "$CCACHE_DIR" && chmod 0777 "$CCACHE_DIR"

# A machine without a key: the run command makes it. The key of this
# machine stays untouched; the programs and the run command read the same
# variable.
export LUMENTIDE_KEY_FILE=$work/lib/lumentide/machine.key
key=$LUMENTIDE_KEY_FILE

# Clones what is committed in the tree under test, as a fresh checkout would.
clone() {  # <folder> [user]
    git -c safe.directory='*' clone -q --no-local "$source_tree" "$1"
}

# One run: the log must show the main window with the sample's five nodes.
run_once() {  # <clone> <log> [user]
    local dir=$1 log=$2 as=${3:-}
    local env=(LT_BUILD_JOBS=4 LT_RUN_SECONDS=25 QT_LOGGING_RULES='lt.shell.*.info=true'
               CCACHE_DIR="$CCACHE_DIR" CCACHE_BASEDIR=/ CCACHE_NOHASHDIR=1 CCACHE_UMASK=000
               LUMENTIDE_KEY_FILE="$key")
    if [ -n "$as" ]; then
        local line
        line="cd $(printf '%q' "$dir") && env -u DISPLAY $(printf '%q ' "${env[@]}") bash -c $(printf '%q' "$command")"
        su "$as" -s /bin/bash -c "$line" >"$log" 2>&1 9>&- || true
    else
        (cd "$dir" && env -u DISPLAY "${env[@]}" bash -c "$command") >"$log" 2>&1 9>&- || true
    fi
    grep -q 'window panes tree=1 treeEnabled=1 nodes=4' "$log" || { echo "no main window with the sample:"; tail -40 "$log"; exit 1; }
}

# The sample plays into its screen window: a run on an X server of the test's
# own, in a network namespace whose only way out is a veth pair, with the
# defaults (a sending card, none present). The window, raised above the main
# window (there is no window manager), shows the sample's picture: 64 x 64
# pixels drawn 4 x 4 each over the 256 x 256 program, within 2 per channel
# of the file (the texture's colour conversion). Nothing leaves the veth end.
play_sample() {  # <clone>
    local dir=$1 fifo display xvfb
    command -v xwd >/dev/null || { echo "needs xwd (x11-apps)"; exit 1; }
    fifo=$work/display.fifo
    mkfifo "$fifo"
    setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 9>&- &
    xvfb=$!
    play_xvfb=$xvfb
    read -r -t 20 display <"$fifo" || { echo "Xvfb did not start"; exit 1; }
    local env=(DISPLAY=":$display" LT_BUILD_JOBS=4 LT_RUN_SECONDS=40 CCACHE_DIR="$CCACHE_DIR" CCACHE_BASEDIR=/
               CCACHE_NOHASHDIR=1 CCACHE_UMASK=000 LUMENTIDE_KEY_FILE="$key" LIBGL_ALWAYS_SOFTWARE=1)
    unshare -n bash -c '
        ip link set lo up
        ip link add lt-a type veth peer name lt-b
        sysctl -qw net.ipv6.conf.all.disable_ipv6=1
        ip link set lt-a up; ip link set lt-b up
        sent() { awk '"'"'$1 == "lt-a:" { print $11 }'"'"' /proc/net/dev; }
        before=$(sent)
        [ -n "$before" ] || { echo "no veth end lt-a"; exit 1; }
        (cd "$1" && shift && env "$@") >"'"$work"'/play.log" 2>&1 &
        run=$!
        for _ in $(seq 60); do
            win=$(DISPLAY=":'"$display"'" xdotool search --name "^Sample" 2>/dev/null | head -1)
            [ -n "$win" ] && break
            sleep 1
        done
        [ -n "$win" ] || { echo "no sample window"; kill $run; exit 1; }
        sleep 5
        DISPLAY=":'"$display"'" xdotool windowraise "$win"
        sleep 2
        DISPLAY=":'"$display"'" xwd -id "$win" -silent >"'"$work"'/led1.xwd"
        after=$(sent)
        kill $run 2>/dev/null; wait $run 2>/dev/null
        [ "$after" = "$before" ] || { echo "$((after - before)) frames left the veth end"; exit 1; }
    ' play "$dir" "${env[@]}" bash -c "$command" 9>&- || { kill "$xvfb"; tail -20 "$work/play.log"; exit 1; }
    kill "$xvfb" 2>/dev/null
    python3 - "$work/led1.xwd" "$dir/app/shell/ship/samples/sample.files/back.bmp" <<'PY' || exit 1
import struct, sys
xwd = open(sys.argv[1], 'rb').read()
header = struct.unpack('>25I', xwd[:100])
width, height, pitch, colours = header[4], header[5], header[12], header[19]
pixels = xwd[header[0] + colours * 12:]
bmp = open(sys.argv[2], 'rb').read()
offset, side = struct.unpack('<I', bmp[10:14])[0], struct.unpack('<i', bmp[18:22])[0]
assert (width, height) == (256, 256), (width, height)
worst = 0
for y in range(256):
    for x in range(256):
        shown = pixels[y * pitch + x * 4:y * pitch + x * 4 + 3]
        row = side - 1 - y // 4
        want = bmp[offset + row * side * 3 + (x // 4) * 3:][:3]
        worst = max(worst, max(abs(a - b) for a, b in zip(shown, want)))
print("largest difference from the sample's picture:", worst)
sys.exit(0 if worst <= 2 else 1)
PY
    echo "root: the sample plays into its screen window; nothing left the veth end"
}

check_key() {
    [ "$(stat -c '%a %U %G' "$key")" = "640 root lumentide" ] || { echo "machine key: $(stat -c '%a %U %G' "$key")"; exit 1; }
}

if [ "$as_whom" = root ]; then
clone "$work/root"
run_once "$work/root" "$work/root-1.log"
check_key
stamp=$(stat -c %Y "$work/root/build/release/bin/Lumentide")
# A key left in root's group and a folder open to all, as a program started
# before the group existed leaves them: the run command gives both back.
chgrp root "$key"
chmod 0755 "$(dirname "$key")"
run_once "$work/root" "$work/root-2.log"
check_key
[ "$(stat -c '%a %G' "$(dirname "$key")")" = "750 lumentide" ] || { echo "key folder: $(stat -c '%a %G' "$(dirname "$key")")"; exit 1; }
[ "$(stat -c %Y "$work/root/build/release/bin/Lumentide")" = "$stamp" ] || { echo "the second run rebuilt"; exit 1; }
grep -q 'ninja: no work to do' "$work/root-2.log" || { echo "the second run built something"; tail -20 "$work/root-2.log"; exit 1; }
echo "root: built once, main window reached"
play_sample "$work/root"
exit 0
fi

# As a new user with sudo, as a newcomer would have it.
command -v sudo >/dev/null || { echo "needs sudo for the user's run"; exit 1; }
useradd -m -s /bin/bash "$user"
if ! su "$user" -s /bin/bash -c 'ninja --version' >/dev/null 2>&1; then
    echo "the build tool on this machine cannot be run by a new user ($(command -v ninja))"; exit 77
fi
echo "$user ALL=(ALL) NOPASSWD: ALL" >"/etc/sudoers.d/$user"
chmod 0440 "/etc/sudoers.d/$user"
rm -f "$key"
home=$(getent passwd "$user" | cut -d: -f6)
# Cloned for the user: git refuses to read a repository of another owner.
clone "$home/lumentide"
chown -R "$user:" "$home/lumentide"
run_once "$home/lumentide" "$work/user-1.log" "$user"
check_key
id -nG "$user" | tr ' ' '\n' | grep -qx lumentide || { echo "the user did not join the group"; exit 1; }
echo "user: main window reached"
