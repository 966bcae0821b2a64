#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Yoteicho's dialogs as a keyboard user meets them: the time-format message box goes with Escape
# and leaves the window where it was, with nothing added; the About box carries exactly its own
# title (the window manager shows no program name after it) and goes with Escape too; the list is
# saved when the window is closed from the keyboard.
. "$(dirname "$0")/lib.sh"
e2e_begin yoteicho_keyboard
yoteicho=$(e2e_program yoteicho)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'

open_yoteicho "$yoteicho"
sleep 0.3

mapped_titles() {
    local w
    for w in $(windows_by_class yoteicho); do
        is_mapped "$w" && window_title "$w"
    done
}
mapped_count() { mapped_titles | grep -c .; }
two_windows() { [ "$(mapped_count)" -ge 2 ]; }
one_window() { [ "$(mapped_count)" = 1 ]; }

# A time without a colon: Tab to the time box, type, Tab to the message, Enter.
xdotool key --delay 60 Tab
type_into_field "730"
xdotool key --delay 60 Tab
type_into_field "no colon"
xdotool key --delay 60 Return
e2e_check "Add with a time without a colon opens the message box" wait_for 5 two_windows
e2e_check "it is titled with the program's name ($(mapped_titles | tr '\n' '|'))" \
    sh -c "[ \"\$(xdotool getactivewindow getwindowname)\" = Yoteicho ]"
xdotool key Escape
e2e_check "Escape closes the message box" wait_for 5 one_window
e2e_check "the editor window has the focus again" \
    sh -c "[ \"\$(xdotool getactivewindow)\" = $WIN ]"

# The About box, opened by a double-click on the caption of the message box.
click_at "$WIN" 125 143 1 # on 表示内容, as the window lays it out at scale 1
xdotool click --delay 80 1
e2e_check "a double-click on the message caption opens the About box" wait_for 5 two_windows
about=$(mapped_titles | grep -v '^Yoteicho$' | head -n1)
e2e_check "the About box is titled exactly \"Yoteicho のバージョン情報\" (got \"$about\")" \
    test "$about" = "Yoteicho のバージョン情報"
xdotool key Escape
e2e_check "Escape closes the About box" wait_for 5 one_window
e2e_check "the editor window has the focus again" \
    sh -c "[ \"\$(xdotool getactivewindow)\" = $WIN ]"

# Alt+F4, icewm's close key: the list is saved as it stands, the refused time not in it.
xdotool key --clearmodifiers alt+F4
e2e_wait_exit "$Y" 10
e2e_check "closing from the keyboard ends Yoteicho with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_check "the list is saved unchanged" test "$(file_hex "$E2E_DAT")" = "$(cp932_crlf_hex '07:30     起きろ\n')"
e2e_pass
