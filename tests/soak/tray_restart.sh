#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The tray host dies under Kotodoke and comes back (a desktop panel that crashed and restarted):
# Kotodoke carries on, its icon docks in the new tray, and alarms still come.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_tray_restart
kotodoke=$(e2e_program kotodoke)
mkdir -p -m 700 "$E2E_DATA"
printf '07:31 トレイのあと\n' | soak_write_alarms "$E2E_DAT"

e2e_fake_clock "$(date +%F) 07:30:20"
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke

for round in 1 2; do
    wm=$(soak_session_pid icewm)
    [ -n "$wm" ] || wm=${SOAK_WM_PID:-}
    kill -KILL "$wm"
    e2e_check "round $round: the tray host is gone" wait_for 10 sh -c "! \"$E2E_XWATCH\" owner _NET_SYSTEM_TRAY_S0 >/dev/null 2>&1"
    sleep 1
    e2e_check "round $round: Kotodoke outlives its tray host" kill -0 "$K"
    e2e_check "round $round: a new tray host takes the tray" soak_icewm_start
    e2e_check "round $round: the icon docks in the new tray" wait_for 15 tray_icon_docked kotodoke
done

maps="$E2E_DIR/maps.txt"
soak_maps_start Kotodoke "$maps" 60
e2e_check "the 07:31 alarm is still shown" wait_for 40 sh -c "grep -vq ready '$maps'"
e2e_check "Kotodoke keeps running" kill -0 "$K"
kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
