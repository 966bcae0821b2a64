#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The alarm list changed by another program while Kotodoke runs, as a user lives it: the file is a
# symbolic link into a dotfiles directory (GNU stow); Yoteicho adds an alarm and closes, and that
# alarm comes at its minute without Kotodoke being restarted; then the file is edited by hand in
# place, and that alarm comes too. The link stays a link throughout.
. "$(dirname "$0")/lib.sh"
e2e_begin alarm_file_shared
kotodoke=$(e2e_program kotodoke)
yoteicho=$(e2e_program yoteicho)

mkdir -p -m 700 "$E2E_DATA" "$HOME/dotfiles/kanetoki"
real="$HOME/dotfiles/kanetoki/Kanetoki.dat"
write_cp932 "$real" '12:00     昼ごはん\n'
ln -s "$real" "$E2E_DAT"
is_link() { [ -L "$E2E_DAT" ] && [ "$(readlink "$E2E_DAT")" = "$real" ]; }

today=$(date +%F)
e2e_fake_clock "$today 07:29:20"
e2e_start K "$kotodoke"
e2e_start Y "$yoteicho"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
e2e_check "the Yoteicho window is shown" wait_for 15 has_mapped_window Yoteicho
WIN=$(mapped_window_by_name Yoteicho)
focus_window "$WIN"
sleep 0.3

# Tab from the list to the time box, the message box, then Enter adds.
xdotool key --delay 60 Tab
type_into_field "07:30"
xdotool key --delay 60 Tab
type_into_field "予定帳で足した"
xdotool key --delay 60 Return
sleep 0.4
close_window "$WIN"
e2e_wait_exit "$Y" 10
e2e_check "Yoteicho saved and ended (status $E2E_RC)" test "$E2E_RC" = 0
e2e_check "the alarm file is still a link into the dotfiles" is_link
e2e_check "Yoteicho's list is in the link's target" \
    test "$(file_hex "$real")" = "$(cp932_crlf_hex '07:30     予定帳で足した\n12:00     昼ごはん\n')"
saved=$(faked_now)
e2e_log "saved at $(date -d "@$saved" +%T.%N) faked time"
e2e_check "saved before 07:30, so the alarm is due in this run" \
    awk -v n="$saved" -v d="$(date -d "$today 07:30:00" +%s)" 'BEGIN { exit !(n < d - 1) }'

e2e_check "the alarm Yoteicho added comes at 07:30 (Kotodoke not restarted)" wait_for 45 has_mapped_window Kotodoke
shown=$(faked_now)
e2e_log "shown at $(date -d "@$shown" +%T.%N) faked time"
e2e_check "within 1.5 s of 07:30:00" \
    awk -v n="$shown" -v d="$(date -d "$today 07:30:00" +%s)" 'BEGIN { exit !(n >= d && n < d + 1.5) }'
screen=$(mapped_window_by_name Kotodoke)
click_at "$screen" 40 40 1
e2e_check "a click puts it away" wait_for 3 no_mapped_window Kotodoke

# A hand edit: the target rewritten in place (as an editor without a rename writes it).
write_cp932 "$real" '07:30     予定帳で足した\n07:31     手で書き足した\n12:00     昼ごはん\n'
e2e_check "the alarm added by hand comes at 07:31" wait_for 70 has_mapped_window Kotodoke
shown=$(faked_now)
e2e_log "shown at $(date -d "@$shown" +%T.%N) faked time"
e2e_check "within 1.5 s of 07:31:00" \
    awk -v n="$shown" -v d="$(date -d "$today 07:31:00" +%s)" 'BEGIN { exit !(n >= d && n < d + 1.5) }'
e2e_check "the link is still a link" is_link
e2e_check "Kotodoke is still running" kill -0 "$K"
e2e_check "Kotodoke wrote nothing to the alarm file" \
    test "$(file_hex "$real")" = "$(cp932_crlf_hex '07:30     予定帳で足した\n07:31     手で書き足した\n12:00     昼ごはん\n')"

kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends Kotodoke with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
