#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# An alarm as the user lives it: at 07:30 (a faked clock, started three seconds before) the whole
# screen turns black with the message in white, the message is heard, and a click puts it away
# for the rest of that minute.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_alarm
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
dat_before=$(file_hex "$E2E_DAT")

# The user is working in another window when the alarm comes: it has the focus and is on top.
e2e_start OTHER xlogo -geometry 600x400+100+100
e2e_check "another program's window is up" wait_for 10 has_mapped_window xlogo
xdotool windowactivate --sync "$(mapped_window_by_name xlogo)" 2>/dev/null

rec="$E2E_DIR/sink.raw"
sink_record_start "$rec"
today=$(date +%F)
e2e_fake_clock "$today 07:29:57"
e2e_start K "$kotodoke"
e2e_real_clock
due=$(date -d "$today 07:30:00" +%s)

e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
early=$(faked_now)
if awk -v n="$early" -v d="$due" 'BEGIN { exit !(n < d - 0.2) }'; then
    e2e_check "no message screen before 07:30" no_mapped_window Kotodoke
else
    e2e_log "start-up took until $(date -d "@$early" +%T.%N); the before-07:30 check is skipped"
fi

e2e_check "the message screen is shown at 07:30" wait_for 8 has_mapped_window Kotodoke
shown=$(faked_now)
screen=$(mapped_window_by_name Kotodoke)
e2e_log "shown at $(date -d "@$shown" +%T.%N) faked time"
e2e_check "not before 07:30:00" awk -v n="$shown" -v d="$due" 'BEGIN { exit !(n >= d) }'
e2e_check "within 1.5 s of 07:30:00" awk -v n="$shown" -v d="$due" 'BEGIN { exit !(n < d + 1.5) }'
e2e_check "it covers the whole screen ($(window_geometry "$screen") on $(screen_geometry))" \
    test "$(window_geometry "$screen")" = "$(screen_geometry)"
e2e_check "it belongs to Kotodoke (WM_CLASS)" sh -c "xprop -id $screen WM_CLASS | grep -qi kotodoke"
e2e_check "it is kept above other windows" sh -c "xprop -id $screen _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"

# What is on the screen: black, with white letters somewhere in the middle band.
sleep 0.5
shot="$E2E_DIR/alarm.png"
xwd -root -silent | /usr/bin/convert xwd:- "png:$shot"
cp "$shot" "$E2E_ARTIFACTS/kotodoke-alarm.png" 2>/dev/null
# The session's root is white, icewm's task bar grey, xlogo's window white: black corners, top
# and bottom, and a black point inside xlogo mean the message screen is drawn and above them all.
pixel() { /usr/bin/convert "$shot" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
corner="$(pixel 5 5) $(pixel 1274 794) $(pixel 110 110)"
white=$(/usr/bin/convert "$shot" -colorspace Gray -threshold 80% -format '%[fx:mean]' info:)
e2e_log "corner pixel $corner, share of white pixels $white"
e2e_check "the screen is black over the task bar and the other window (pixels $corner)" \
    test "$corner" = "0,0,0 0,0,0 0,0,0"
e2e_check "the message is drawn in white (white share $white)" \
    awk -v w="$white" 'BEGIN { exit !(w > 0.001 && w < 0.3) }'

# The message is heard: the recording holds non-silent sound after the screen came up.
e2e_check "the message is heard on the sound device" wait_for 10 sound_heard "$rec"
e2e_check "Kotodoke is still running after showing and speaking the alarm" kill -0 "$K"

# A click on the message itself leaves it up; one on the black around it dismisses it; it does
# not come back within the minute; Kotodoke carries on.
click_window "$screen" 1
sleep 0.5
e2e_check "a click on the message text leaves the screen up" has_mapped_window Kotodoke
click_at "$screen" 40 40 1
e2e_check "a click on the black area hides the message screen" wait_for 3 no_mapped_window Kotodoke
sleep 2
e2e_check "it stays hidden for the rest of the minute" no_mapped_window Kotodoke
e2e_check "Kotodoke keeps running" kill -0 "$K"
e2e_check "its tray icon is still there" tray_icon_docked kotodoke
e2e_check "the alarm file is untouched" test "$(file_hex "$E2E_DAT")" = "$dat_before"

kill -TERM "$K"
e2e_wait_exit "$K" 10
rc=$E2E_RC
e2e_check "SIGTERM ends it with status 0 (got $rc)" test "$rc" = 0
e2e_pass
