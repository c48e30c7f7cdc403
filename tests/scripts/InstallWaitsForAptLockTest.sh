#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/install-deps.sh while another package manager holds apt's locks: it
# says that it waits, goes on once the lock is free, and gives up when its
# wait is over. apt-get works on a package state of its own here (APT_CONFIG),
# with no sources, so that nothing is downloaded and the system's locks stay
# free; the package asked for does not exist, so apt-get, once past the
# lock, ends with "Unable to locate package". apt-get takes its locks only
# as root, so a user who may use sudo runs it through sudo (as the install
# script itself would), with the same private package state. Elsewhere it
# is left out, with exit status 77, which CTest reports as skipped.
#
# usage: InstallWaitsForAptLockTest.sh SOURCE_DIR
set -uo pipefail
source=$1
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || {
        echo "SKIPPED: left out, as it needs root or sudo without a password to run apt-get"
        exit 77
    }
    exec sudo -n "$BASH" "$0" "$@"
fi

root=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root"/state/lists/partial "$root"/cache/archives/partial "$root"/etc/sources.list.d \
    "$root"/etc/preferences.d
: >"$root/state/status"
: >"$root/etc/sources.list"
cat >"$root/apt.conf" <<EOF
Dir::State "$root/state";
Dir::State::status "$root/state/status";
Dir::Cache "$root/cache";
Dir::Etc::sourcelist "$root/etc/sources.list";
Dir::Etc::sourceparts "$root/etc/sources.list.d";
Dir::Etc::preferencesparts "$root/etc/preferences.d";
EOF
export APT_CONFIG=$root/apt.conf

# Holds LOCK as apt does (a POSIX record lock, which flock(1) would not
# take) until release() or for two minutes at most; returns once it is held.
hold() {
    local lock=$1
    rm -f "$root/release" "$root/held"
    /usr/bin/python3 -c '
import fcntl, os, sys, time
lock = open(sys.argv[1], "a")
fcntl.lockf(lock, fcntl.LOCK_EX)
print("held", flush=True)
for _ in range(1200):
    if os.path.exists(sys.argv[2]):
        break
    time.sleep(0.1)' "$lock" "$root/release" >"$root/held" &
    holder=$!
    for _ in $(seq 100); do
        [ -s "$root/held" ] && return
        sleep 0.1
    done
    echo "FAIL: could not hold $lock"
    exit 1
}
release() {
    touch "$root/release"
    wait "$holder"
    holder=
}

failures=0
fail() {
    echo "FAIL ($case): $1"
    echo "its output was:"
    cat "$root/out"
    failures=$((failures + 1))
}
run() {
    timeout 120 bash "$source/scripts/install-deps.sh" tarnwick-no-such-package >"$root/out" 2>&1
}
waiting() { grep -qs 'waiting for it' "$root/out"; }

# Each lock, held until the script says that it waits: it then goes on.
for lock in state/lists/lock state/lock-frontend; do
    case="$lock held while it waits"
    hold "$root/$lock"
    # Not the last case's output, which says that it waited.
    rm -f "$root/out"
    run &
    script=$!
    for _ in $(seq 600); do
        waiting && break
        kill -0 "$script" 2>/dev/null || break
        sleep 0.1
    done
    release
    wait "$script"
    status=$?
    [ "$status" -ne 0 ] || fail "exit status 0 for a package that does not exist"
    grep -q "^install-deps.sh: another package manager is running; waiting for it, up to 600 s (Could not get lock $root/$lock" "$root/out" ||
        fail "it did not say that it waits for the lock"
    [ "$(grep -c 'waiting for it' "$root/out")" -eq 1 ] || fail "it did not say once that it waits"
    grep -q 'Unable to locate package tarnwick-no-such-package' "$root/out" ||
        fail "apt-get did not get past the lock"
done

# A lock held for longer than the script waits: it gives up, with apt's
# message, while the lock is still held.
for lock in state/lists/lock state/lock-frontend; do
    case="$lock held for longer than the wait"
    hold "$root/$lock"
    TARNWICK_APT_LOCK_WAIT=1 run
    status=$?
    kill -0 "$holder" 2>/dev/null || fail "it did not give up while the lock was held"
    release
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "exit status $status, not a failure of its own"
    grep -q "waiting for it, up to 1 s" "$root/out" || fail "it did not say that it waits"
    grep -q "^E: .*$root/$lock" "$root/out" || fail "no word of the lock it gave up on"
done
exit $((failures > 0))
