#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What Kotodoke leaves and starts: the temporary files of saves killed before their rename (fresh
# ones too) are gone once it has started; and without a session bus it starts no bus of its own
# (no "dbus-launch --autolaunch", no dbus-daemon), using the XEmbed tray instead.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_leftovers
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
for f in .Kanetoki.dat.a1B2c3 .Kanetoki.ini.XyZ789; do
    printf '07:30     half a save' >"$E2E_DATA/$f"
done
printf 'mine' >"$E2E_DATA/.notes.txt"

# Processes of a bus started for this session: their environment holds its runtime directory.
session_buses() {
    local p
    for p in $(pgrep -x 'dbus-launch|dbus-daemon' 2>/dev/null); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$p"
    done
}
unset DBUS_SESSION_BUS_ADDRESS
e2e_check "no session bus to begin with" test -z "$(session_buses)"
e2e_start K "$kotodoke"
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
sleep 2
e2e_check "the leftovers of killed saves are gone" \
    test -z "$(find "$E2E_DATA" -name '.Kanetoki.*.??????' -print)"
e2e_check "other files are left alone" test -f "$E2E_DATA/.notes.txt"
e2e_check "no bus was started ($(session_buses | tr '\n' ' '))" test -z "$(session_buses)"
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10
e2e_pass
