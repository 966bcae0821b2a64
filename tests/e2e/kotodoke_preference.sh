#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The road of one alarm inside Kotodoke: Preference in the tray menu opens the alarm list, an
# alarm typed there and saved by closing the window is in the file and is given at its minute by
# the running resident, without a restart.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_preference
kotodoke=$(e2e_program kotodoke)

today=$(date +%F)
due=$(date -d "$today 07:30:00" +%s)

e2e_fake_clock "$today 07:29:35"
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
e2e_check "the default alarm file is created" wait_for 5 test -s "$E2E_DAT"

click_window "$(tray_icon_window kotodoke)" 3
e2e_check "a right click on the icon opens the tray menu" wait_for 5 has_popup_menu kotodoke
xdotool key Down Return
e2e_check "Preference opens the alarm list window" wait_for 10 has_mapped_window "Kanetoki Setting"
win=$(mapped_window_by_name "Kanetoki Setting")
focus_window "$win"
sleep 0.3
xdotool key --delay 60 Tab
type_into_field "07:30"
xdotool key --delay 60 Tab
type_into_field "ごはんだよ"
xdotool key --delay 60 Return
sleep 0.4
close_window "$win"
e2e_check "closing the window puts it away" wait_for 5 no_mapped_window "Kanetoki Setting"
e2e_check "Kotodoke keeps running" kill -0 "$K"
expected=$(cp932_crlf_hex '07:30     ごはんだよ\n12:00     あっ！、１２時やで、ごはんにしようかー\n')
e2e_log "file now: $(cp932_text "$E2E_DAT" | tr '\n' '|')"
e2e_check "the new alarm is saved in sorted place, CP932 and CR LF" \
    wait_for 3 sh -c "[ \"\$(od -An -v -tx1 '$E2E_DAT' 2>/dev/null | tr -d ' \n')\" = '$expected' ]"

e2e_check "the settings file, its switch written back unchanged, keeps its nine lines byte for byte" \
    test "$(file_hex "$E2E_INI")" = "$E2E_DEFAULT_INI_HEX"

closed=$(faked_now)
if awk -v n="$closed" -v d="$due" 'BEGIN { exit !(n < d - 0.5) }'; then
    e2e_check "the new alarm is given at 07:30 by the running resident" wait_for 35 has_mapped_window Kotodoke
    shown=$(faked_now)
    e2e_log "shown at $(date -d "@$shown" +%T.%N) faked time"
    e2e_check "at 07:30, not before" awk -v n="$shown" -v d="$due" 'BEGIN { exit !(n >= d && n < d + 1.5) }'
else
    e2e_log "the editing took until $(date -d "@$closed" +%T); the 07:30 check is skipped"
fi

kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
