#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Yoteicho driven from the keyboard as a user would: on a first start it shows and saves the
# default alarm; alarms typed into the time and message boxes and added are in the file once the
# window is closed with its close button, sorted, in CP932 with CR LF, next to what was there.
. "$(dirname "$0")/lib.sh"
e2e_begin yoteicho
yoteicho=$(e2e_program yoteicho)

# Starts Yoteicho and waits for its window; the id goes into WIN.
open_editor() {
    open_yoteicho "$yoteicho"
    sleep 0.3
}
# Closes it with the window manager's close (as the title bar's button does) and waits for exit.
close_editor() {
    close_window "$WIN"
    local rc
    e2e_wait_exit "$Y" 10
    rc=$E2E_RC
    e2e_check "closing the window ends Yoteicho with status 0 (got $rc)" test "$rc" = 0
}
# From the list (where the focus is at start): Tab to the time box, type TIME, Tab, type MESSAGE,
# Enter to add it.
add_alarm() {
    xdotool key --delay 60 Tab
    type_into_field "$1"
    xdotool key --delay 60 Tab
    type_into_field "$2"
    xdotool key --delay 60 Return
    sleep 0.4
}

# --- first start: no file, the default alarm is created, shown and kept
e2e_check "no alarm file before the first start" test ! -e "$E2E_DAT"
open_editor
e2e_check "the alarm file is created" wait_for 5 test -s "$E2E_DAT"
sleep 0.2
e2e_check "it holds the default alarm, 50 bytes in CP932 and CR LF ($(file_hex "$E2E_DAT" 2>/dev/null))" \
    test "$(file_hex "$E2E_DAT")" = "$E2E_DEFAULT_DAT_HEX"
e2e_check "Yoteicho writes no settings file" test ! -e "$E2E_INI"
close_editor
e2e_check "closed unchanged, the file still holds the default alarm it listed" \
    test "$(file_hex "$E2E_DAT")" = "$E2E_DEFAULT_DAT_HEX"

# --- an ASCII message with a comma (one alarm, not two), typed and added
open_editor
add_alarm "07:30" "wake up, now"
close_editor
expected=$(cp932_crlf_hex '07:30     wake up, now\n12:00     あっ！、１２時やで、ごはんにしようかー\n')
e2e_log "file now: $(cp932_text "$E2E_DAT" | tr '\n' '|')"
e2e_check "the typed alarm is saved before the default one, sorted, CP932 and CR LF" \
    test "$(file_hex "$E2E_DAT")" = "$expected"

# --- a Japanese message (typed through keysym remapping) and a half-width single-digit hour
open_editor
add_alarm "6:45" "起きて、会社に行く"
close_editor
expected=$(cp932_crlf_hex '06:45     起きて、会社に行く\n07:30     wake up, now\n12:00     あっ！、１２時やで、ごはんにしようかー\n')
e2e_log "file now: $(cp932_text "$E2E_DAT" | tr '\n' '|')"
e2e_check "the Japanese alarm is saved as HH:MM, in sorted place, and nothing else changed" \
    test "$(file_hex "$E2E_DAT")" = "$expected"

# --- a time that does not exist: a message box says so, the list and the file stay as they were
two_windows() { [ "$(mapped_window_count Yoteicho)" -ge 2 ]; }
one_window() { [ "$(mapped_window_count Yoteicho)" = 1 ]; }
open_editor
add_alarm "25:00" "never"
e2e_check "Add with 25:00 opens a message box" wait_for 5 two_windows
xdotool key Return
e2e_check "Return closes the message box" wait_for 5 one_window
WIN=$(mapped_window_by_name Yoteicho)
close_editor
e2e_check "the refused alarm is not saved" test "$(file_hex "$E2E_DAT")" = "$expected"

# --- the session ends (SIGTERM, as at logout) with an alarm typed: it is saved, not lost
open_editor
add_alarm "21:00" "寝る時間"
kill -TERM "$Y"
e2e_wait_exit "$Y" 10
e2e_check "SIGTERM ends Yoteicho with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
expected=$(cp932_crlf_hex '06:45     起きて、会社に行く\n07:30     wake up, now\n12:00     あっ！、１２時やで、ごはんにしようかー\n21:00     寝る時間\n')
e2e_log "file now: $(cp932_text "$E2E_DAT" | tr '\n' '|')"
e2e_check "the alarm added before SIGTERM is saved with the rest" test "$(file_hex "$E2E_DAT")" = "$expected"

e2e_pass
