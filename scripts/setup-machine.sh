#!/usr/bin/env bash
# Sets up what the system's programs share on this machine, as scripts/run.sh
# and scripts/test.sh need it: the system group, the folder of the machine key
# and the key (32 random bytes), readable by the group only; the caller joins
# the group. LUMENTIDE_GROUP and LUMENTIDE_KEY_FILE name others.
set -euo pipefail
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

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
    echo "setup-machine.sh: $key is not a plain file" >&2
    exit 1
fi
$sudo chown root:"$group" "$key"
$sudo chmod 0640 "$key"
user=$(id -un)
if [ "$(id -u)" -ne 0 ] && ! id -nG "$user" | tr ' ' '\n' | grep -qx "$group"; then
    $sudo usermod -a -G "$group" "$user"
fi
