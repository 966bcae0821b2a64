#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The days, the snooze and the missed alarm with the real program, on a clock faked from a file
# that the test rewrites to make the clock jump (as it does for a program after a suspend):
#  - a clock jumping over an alarm shows it late, once, and says it once;
#  - S on the message screen brings the alarm back five faked minutes later;
#  - a weekday-only alarm keeps silent on a Saturday and, with 祝休, on a national holiday, and
#    rings on the next working day; a sleep over its minute on a Saturday gives nothing late, one
#    on a working day gives it late.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_schedule
kotodoke=$(e2e_program kotodoke)

clock_file="$E2E_DIR/faked-clock"
# The faked clock reads TIME ("YYYY-MM-DD HH:MM:SS") from now on, and runs on.
set_clock() {
    local target
    target=$(date -d "$1" +%s) || return 1
    printf '%+d\n' $((target - $(date +%s))) >"$clock_file.new" && mv "$clock_file.new" "$clock_file"
    e2e_log "clock set to $1"
}
spoken() { grep -c "speaking: $1 " "$E2E_DIR/K.log" 2>/dev/null; }
spoken_is() { [ "$(spoken "$1")" = "$2" ]; }
shown() { has_mapped_window Kotodoke; }
not_shown() { no_mapped_window Kotodoke; }
# Stays without a message screen for SECONDS.
stays_hidden() { ! wait_for "$1" shown; }

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n08:00     会議\n09:00     平日だけ\n'
printf '平日 祝休\t09:00     平日だけ\n' >"$E2E_DATA/Kanetoki.rules"

set_clock "2026-12-22 07:25:00"
export LD_PRELOAD="$E2E_FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$clock_file" FAKETIME_NO_CACHE=1
export FAKETIME_DONT_FAKE_MONOTONIC=1 QT_LOGGING_RULES="kanetoki.speech.debug=true"
e2e_start K "$kotodoke"
e2e_real_clock
unset FAKETIME_TIMESTAMP_FILE FAKETIME_NO_CACHE QT_LOGGING_RULES
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
e2e_check "no message screen at 07:25" stays_hidden 2

# --- asleep over 07:30: the clock jumps to 07:33, the alarm comes late, once
set_clock "2026-12-22 07:33:00"
e2e_check "the alarm missed at 07:30 is shown at 07:33" wait_for 10 shown
e2e_check "and spoken once" wait_for 10 spoken_is 起きろ 1
focus_window "$(mapped_window_by_name Kotodoke)"
xdotool key Escape
e2e_check "a key puts it away" wait_for 5 not_shown
set_clock "2026-12-22 07:34:00"
e2e_check "it does not come again the next minute" stays_hidden 4
e2e_check "nor is it spoken again" spoken_is 起きろ 1

# --- snooze: S at 08:00, back at 08:05
set_clock "2026-12-22 07:59:57"
e2e_check "the 08:00 alarm comes" wait_for 10 shown
e2e_check "and is spoken" wait_for 10 spoken_is 会議 1
focus_window "$(mapped_window_by_name Kotodoke)"
xdotool key s
e2e_check "S puts the screen away" wait_for 5 not_shown
set_clock "2026-12-22 08:04:55"
e2e_check "not back before 08:05" stays_hidden 3
e2e_check "back at 08:05" wait_for 10 shown
e2e_check "and spoken again" wait_for 10 spoken_is 会議 2
focus_window "$(mapped_window_by_name Kotodoke)"
xdotool key Escape
e2e_check "put away" wait_for 5 not_shown

# --- weekdays only, not on holidays; asleep over the minute on such a day, nothing comes late
set_clock "2026-12-26 08:50:00"
e2e_check "no message screen on Saturday at 08:50" stays_hidden 3
set_clock "2026-12-26 09:03:00"
e2e_check "asleep over 09:00 on a Saturday: nothing late" stays_hidden 6
set_clock "2026-12-26 08:59:57"
e2e_check "silent on a Saturday at 09:00" stays_hidden 8
set_clock "2027-01-11 08:59:57"
e2e_check "silent on 成人の日 at 09:00" stays_hidden 8
e2e_check "never spoken so far" spoken_is 平日だけ 0
set_clock "2027-01-12 08:59:57"
e2e_check "rings on the Tuesday after" wait_for 10 shown
e2e_check "and is spoken" wait_for 10 spoken_is 平日だけ 1
focus_window "$(mapped_window_by_name Kotodoke)"
xdotool key Escape
e2e_check "put away" wait_for 5 not_shown
set_clock "2027-01-13 08:50:00"
e2e_check "no message screen on Wednesday at 08:50" stays_hidden 3
set_clock "2027-01-13 09:03:00"
e2e_check "asleep over 09:00 on a Wednesday: given late" wait_for 10 shown
e2e_check "and spoken" wait_for 10 spoken_is 平日だけ 2
e2e_check "Kotodoke keeps running" kill -0 "$K"
e2e_pass
