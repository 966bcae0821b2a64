#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A desktop without any tray (as plain GNOME is): Kotodoke starts all the same, says once on
# stderr that its menu has nowhere to go, and its alarm still comes at 07:30, seen and heard. A
# tray that appears later, and another tray host than icewm's (trayer), takes its icon, and the
# icon's menu works there: End ends the program.
# The desktop is an Xephyr server nested in the session's X server, with no window manager at first.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_no_tray
kotodoke=$(e2e_program kotodoke)
for tool in Xephyr trayer; do
    if ! command -v "$tool" >/dev/null; then
        e2e_log "FAIL: $tool is missing (run scripts/install-deps)"
        exit 1
    fi
done

nested_x_start tray-less -screen 1024x768

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
rec="$E2E_DIR/sink.raw"
sink_record_start "$rec"
today=$(date +%F)
e2e_fake_clock "$today 07:29:57"
e2e_start K "$kotodoke"
e2e_real_clock

e2e_check "the message screen comes at 07:30 with no tray anywhere" wait_for 15 has_mapped_window Kotodoke
screen=$(mapped_window_by_name Kotodoke)
sleep 0.5
e2e_check "it covers the screen ($(window_geometry "$screen"))" test "$(window_geometry "$screen")" = "$(screen_geometry)"
e2e_check "the message is heard" wait_for 10 sound_heard "$rec"
e2e_check "stderr says once that there is no tray" test "$(grep -c 'no system tray' "$E2E_DIR/K.log")" = 1
xdotool key Escape
e2e_check "a key puts the screen away" wait_for 3 no_mapped_window Kotodoke
e2e_check "Kotodoke keeps running" kill -0 "$K"

e2e_start T trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 --transparent false
e2e_check "a tray that comes later (trayer) takes the icon" wait_for 20 trayer_icon_window kotodoke
icon=$(trayer_icon_window kotodoke)
sleep 0.5
click_window "$icon" 3
e2e_check "a right click on the icon opens the menu" wait_for 5 has_popup_menu kotodoke
xdotool key Up Return
e2e_wait_exit "$K" 10
e2e_check "End from that menu ends Kotodoke with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_check "the alarm file is as it was" test "$(file_hex "$E2E_DAT")" = "$(cp932_crlf_hex '07:30     起きろ\n')"
e2e_pass
