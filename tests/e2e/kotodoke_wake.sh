#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The alarm comes while the screen saver has blanked the screen (as it will have by 07:30 after a
# night): the screen saver ends and the message is seen, not left behind a blank screen.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_wake
kotodoke=$(e2e_program kotodoke)
[ -n "$E2E_XWATCH" ] || { e2e_log "kanetoki-xwatch is not built"; exit 1; }
command -v xset >/dev/null || { e2e_log "xset is missing (scripts/install-deps installs x11-xserver-utils)"; exit 1; }
saver_state() { "$E2E_XWATCH" saver; }
saver_is() { [ "$(saver_state)" = "$1" ]; }

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
e2e_fake_clock "$(date +%F) 07:29:54"
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
e2e_check "no message screen before 07:30" no_mapped_window Kotodoke

xset s activate
e2e_check "the screen saver has blanked the screen (state $(saver_state))" wait_for 3 saver_is on
e2e_check "the message screen comes at 07:30" wait_for 10 has_mapped_window Kotodoke
e2e_check "the screen saver has ended (state $(saver_state))" wait_for 2 saver_is off
e2e_check "Kotodoke keeps running" kill -0 "$K"
e2e_pass
