#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Another local user holds the names a Kotodoke could be found by: the name in the abstract
# namespace made from the user's id and the data directory (bound without listening, and listening
# with a full queue), and, in a session without XDG_RUNTIME_DIR, the folder kanetoki-<uid> in the
# temporary folder with a listener at the socket's name in it. Each time Kotodoke still starts and
# docks its icon, --quit with none running says so, and --preference and --quit reach it.
# The other user is "nobody", so the test needs root (skipped otherwise).
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_squatter
kotodoke=$(e2e_program kotodoke)

squat_skip() {
    e2e_log "SKIP: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || squat_skip "another user's process needs root to start (setpriv)"
command -v setpriv >/dev/null || squat_skip "setpriv is missing (util-linux)"
[ -x /usr/bin/python3 ] || squat_skip "/usr/bin/python3 is missing"

mkdir -p -m 700 "$E2E_DATA"
hash=$(printf '%s' "$(realpath "$E2E_DATA")" | sha256sum | cut -c1-32)
abstract="kanetoki/kotodoke/$(id -u)/$hash"

# squat MODE ADDRESS: nobody binds ADDRESS ("@name" for the abstract namespace) and, for listen-full,
# listens with a queue of one that it fills itself; it accepts nothing.
binder='
import os, socket, sys, time
mode, where = sys.argv[1], sys.argv[2]
addr = "\0" + where[1:] if where.startswith("@") else where
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(addr)
if not where.startswith("@"):
    os.chmod(where, 0o777)
held = []
if mode == "listen-full":
    s.listen(0)
    for _ in range(4):
        c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        c.setblocking(False)
        try:
            c.connect(addr)
        except OSError:
            pass
        held.append(c)
print("ready", flush=True)
time.sleep(600)
'
squat() {
    rm -f "$E2E_DIR/squat.out"
    setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 -c "$binder" "$@" >"$E2E_DIR/squat.out" 2>&1 &
    SQUATTER=$!
    E2E_PIDS+=("$SQUATTER")
    wait_for 10 grep -q ready "$E2E_DIR/squat.out"
}
squat_end() {
    kill -TERM "$SQUATTER" 2>/dev/null
    e2e_wait_exit "$SQUATTER" 5
}

# run_against WHAT: Kotodoke and its commands with the squatter in place.
run_against() {
    local what=$1 rc
    "$kotodoke" --quit 2>"$E2E_DIR/quit-none.err"
    rc=$?
    e2e_check "$what: --quit with none running exits 1 (got $rc)" test "$rc" = 1
    e2e_check "$what: and says none is running ($(head -c 200 "$E2E_DIR/quit-none.err"))" \
        grep -q 'no Kotodoke is running' "$E2E_DIR/quit-none.err"

    e2e_start K "$kotodoke"
    e2e_check "$what: Kotodoke starts and docks its icon" wait_for 15 tray_icon_docked kotodoke
    sleep 1
    e2e_check "$what: and keeps running" kill -0 "$K"

    "$kotodoke" --preference 2>"$E2E_DIR/preference.err"
    rc=$?
    e2e_check "$what: --preference reaches it (status $rc: $(head -c 200 "$E2E_DIR/preference.err"))" test "$rc" = 0
    e2e_check "$what: and the dialog opens" wait_for 10 has_mapped_window "Kanetoki Setting"

    "$kotodoke" --quit 2>"$E2E_DIR/quit.err"
    rc=$?
    e2e_check "$what: --quit reaches it (status $rc: $(head -c 200 "$E2E_DIR/quit.err"))" test "$rc" = 0
    e2e_wait_exit "$K" 10
    e2e_check "$what: Kotodoke ends with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
    e2e_check "$what: its icon goes" wait_for 5 tray_icon_gone kotodoke
}

e2e_check "nobody binds the abstract name without listening" squat bind "@$abstract"
run_against "the abstract name bound"
squat_end

e2e_check "nobody listens on the abstract name with a full queue" squat listen-full "@$abstract"
run_against "the abstract name listened on"
squat_end

# No XDG_RUNTIME_DIR: nobody made the temporary folder's kanetoki-0 first, open to all, and
# listens at the socket's name in it.
tmp=$(mktemp -d /tmp/kanetoki-squat.XXXXXX)
chmod 1777 "$tmp"
setpriv --reuid=65534 --regid=65534 --clear-groups mkdir -m 777 "$tmp/kanetoki-$(id -u)"
e2e_check "nobody listens in $tmp/kanetoki-$(id -u) with a full queue" \
    squat listen-full "$tmp/kanetoki-$(id -u)/kotodoke-$hash.sock"
unset XDG_RUNTIME_DIR
export TMPDIR=$tmp
run_against "the temporary folder taken"
squat_end
rm -rf "$tmp"
e2e_pass
