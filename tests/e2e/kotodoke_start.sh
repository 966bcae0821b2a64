#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Kotodoke's life as a user sees it: the first start creates both files and docks the tray icon;
# a second copy ends at once without touching anything; SIGTERM ends it cleanly and frees the
# single-instance lock; End in the tray menu removes the icon and ends it.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_start
kotodoke=$(e2e_program kotodoke)

# --- first start, on a user with no data directory yet
e2e_check "no data directory before the first start" test ! -e "$E2E_DATA"
e2e_start K1 "$kotodoke"
e2e_check "the tray icon docks in the tray host" wait_for 15 tray_icon_docked kotodoke
e2e_check "the alarm file is created" wait_for 5 test -f "$E2E_DAT"
e2e_check "the alarm file is the one default alarm, 50 bytes, CP932 and CR LF ($(file_hex "$E2E_DAT"))" \
    test "$(file_hex "$E2E_DAT")" = "$E2E_DEFAULT_DAT_HEX"
e2e_check "the settings file is the nine default lines in CP932 and CR LF" \
    test "$(file_hex "$E2E_INI")" = "$E2E_DEFAULT_INI_HEX"
e2e_check "the data directory is private (mode $(stat -c %a "$E2E_DATA"))" test "$(stat -c %a "$E2E_DATA")" = 700
e2e_check "no message screen is shown at start" no_mapped_window Kotodoke
e2e_check "still running" kill -0 "$K1"

# --- a second copy: it must not recreate the settings file we remove, nor touch anything else
rm -f "$E2E_INI"
before=$(dir_state "$E2E_DATA")
sleep 1.1 # a write in the same second would not show in the times
start=$(date +%s.%N)
"$kotodoke" >"$E2E_DIR/second.log" 2>&1 &
second=$!
E2E_PIDS+=("$second")
e2e_wait_exit "$second" 10
rc=$E2E_RC
took=$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - s }')
e2e_check "a second copy exits with status 0 (got $rc)" test "$rc" = 0
e2e_check "it exits at once (${took}s)" awk -v t="$took" 'BEGIN { exit !(t < 5) }'
e2e_check "it touches no file (the removed settings file stays removed)" \
    dir_unchanged "$E2E_DATA" "$before"
[ -s "$E2E_DIR/second.log" ] && e2e_log "the second copy printed: $(head -c 300 "$E2E_DIR/second.log")"
e2e_check "the first copy keeps running" kill -0 "$K1"
e2e_check "one tray icon, the first copy's" test "$(tray_icon_window kotodoke | wc -l)" = 1

# A lock is not stale because the resident has been up a while or the clock moved: a second copy
# started with its clock hours ahead must still see the running one.
e2e_fake_clock "$(date -d '+5 hours' '+%F %T')"
"$kotodoke" >"$E2E_DIR/second-late.log" 2>&1 &
late=$!
E2E_PIDS+=("$late")
e2e_real_clock
e2e_wait_exit "$late" 10
rc=$E2E_RC
e2e_check "a second copy whose clock is 5 hours ahead also exits with 0 (got $rc)" test "$rc" = 0
e2e_check "and touches no file" dir_unchanged "$E2E_DATA" "$before"

# --- SIGTERM: a clean exit that frees the lock
kill -TERM "$K1"
e2e_wait_exit "$K1" 10
rc=$E2E_RC
e2e_check "SIGTERM ends Kotodoke with status 0 (got $rc)" test "$rc" = 0
e2e_check "its tray icon goes away" wait_for 5 tray_icon_gone kotodoke

e2e_start K2 "$kotodoke"
e2e_check "a new start after SIGTERM is not refused as a second copy" wait_for 15 tray_icon_docked kotodoke
sleep 1
e2e_check "and keeps running" kill -0 "$K2"
e2e_check "it recreates the missing settings file with the defaults" \
    test "$(file_hex "$E2E_INI")" = "$E2E_DEFAULT_INI_HEX"

# --- End from the tray menu: right button on the icon, then the menu's last item
icon=$(tray_icon_window kotodoke)
click_window "$icon" 3
e2e_check "a right click on the icon opens the tray menu" wait_for 5 has_popup_menu kotodoke
menu=$(mapped_popup_menu kotodoke)
e2e_log "menu window $(window_geometry "$menu")"
# Keyboard navigation skips separators and wraps: three steps down from nothing is the third item.
xdotool key Down Down Down Return
e2e_wait_exit "$K2" 10
rc=$E2E_RC
e2e_check "End ends Kotodoke with status 0 (got $rc)" test "$rc" = 0
e2e_check "the tray icon is removed" wait_for 5 tray_icon_gone kotodoke
e2e_check "the menu is gone" no_popup_menu kotodoke
e2e_check "the files are left as they were" test "$(file_hex "$E2E_DAT")" = "$E2E_DEFAULT_DAT_HEX"

# --- a crash (SIGKILL) leaves its lock behind; the next start must take it over, not give up
e2e_start K3 "$kotodoke"
e2e_check "started again" wait_for 15 tray_icon_docked kotodoke
kill -KILL "$K3"
e2e_wait_exit "$K3" 10
e2e_check "the icon of the killed copy goes away" wait_for 5 tray_icon_gone kotodoke
e2e_start K4 "$kotodoke"
e2e_check "a start after a crash is not refused as a second copy" wait_for 15 tray_icon_docked kotodoke
sleep 1
e2e_check "and keeps running" kill -0 "$K4"
kill -TERM "$K4"
e2e_wait_exit "$K4" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0

# --- started outside the desktop session (a terminal over ssh): one line and status 1, not Qt's
# abort; no lock is taken and no file touched
before=$(dir_state "$E2E_DATA")
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kotodoke" >"$E2E_DIR/nodisplay.log" 2>&1
rc=$?
e2e_check "without a display it exits with status 1 (got $rc)" test "$rc" = 1
e2e_check "and says why in one line ($(head -c 200 "$E2E_DIR/nodisplay.log"))" \
    test "$(wc -l <"$E2E_DIR/nodisplay.log")" = 1 -a -n "$(grep 'kotodoke: cannot start:.*DISPLAY' "$E2E_DIR/nodisplay.log")"
e2e_check "it touches no file" dir_unchanged "$E2E_DATA" "$before"

e2e_pass
