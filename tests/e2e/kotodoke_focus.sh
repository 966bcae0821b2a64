#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The alarm comes while the user is typing an alarm into Yoteicho: the message screen takes the
# keyboard, the key that puts it away goes nowhere else, and the user's window has the focus again
# with the caret where it was, so typing goes on into the same box and the alarm is added whole.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_focus
kotodoke=$(e2e_program kotodoke)
yoteicho=$(e2e_program yoteicho)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'

open_yoteicho "$yoteicho"
sleep 0.3
xdotool key --delay 60 Tab
xdotool type --delay 80 "08:"

today=$(date +%F)
e2e_fake_clock "$today 07:29:59"
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the message screen comes at 07:30" wait_for 15 has_mapped_window Kotodoke
screen=$(mapped_window_by_name Kotodoke)
e2e_check "it has the keyboard" wait_for 3 sh -c "[ \"\$(xdotool getactivewindow)\" = $screen ]"
sleep 0.5

# A letter that would spoil the time if it reached the box.
xdotool key x
e2e_check "a key puts the message screen away" wait_for 3 no_mapped_window Kotodoke
e2e_check "Yoteicho's window has the focus again" \
    wait_for 3 sh -c "[ \"\$(xdotool getactivewindow)\" = $WIN ]"

xdotool type --delay 80 "15"
xdotool key --delay 60 Tab
xdotool type --delay 80 "bus"
xdotool key --delay 60 Return
sleep 0.4
close_window "$WIN"
e2e_wait_exit "$Y" 10
e2e_check "Yoteicho closes with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_log "file now: $(cp932_text "$E2E_DAT" | tr '\n' '|')"
e2e_check "the alarm typed around the message screen is saved whole" \
    test "$(file_hex "$E2E_DAT")" = "$(cp932_crlf_hex '07:30     起きろ\n08:15     bus\n')"

kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends Kotodoke with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
