#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A desktop with no tray at all (as GNOME is without its AppIndicator extension): the tray menu's
# items are the command line's. --help and --version answer without a desktop; --quit with no copy
# running says so and fails; --preference starts Kotodoke with its dialog open; a second copy
# hands its command to the running one and exits 0 (--about, --preference, --quit); the stderr
# line about the missing tray names the commands.
# The desktop is an Xephyr server nested in the session's X server, with no window manager.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_command_line
kotodoke=$(e2e_program kotodoke)
yoteicho=$(e2e_program yoteicho)

e2e_check "kotodoke --help prints the commands, without a desktop" \
    sh -c "env -u DISPLAY '$kotodoke' --help | grep -q -- '--preference' && env -u DISPLAY '$kotodoke' --help | grep -q -- '--quit'"
e2e_check "kotodoke --version prints the version" sh -c "'$kotodoke' --version | grep -qx 'kotodoke [0-9][0-9.]*'"
e2e_check "yoteicho --help and --version answer" \
    sh -c "env -u DISPLAY '$yoteicho' --help | grep -q Usage && '$yoteicho' --version | grep -qx 'yoteicho [0-9][0-9.]*'"
e2e_check "an unknown option is refused with status 1" sh -c "! '$kotodoke' --bogus 2>/dev/null"

nested_x_start tray-less -screen 1024x768

"$kotodoke" --quit 2>"$E2E_DIR/quit.err"
rc=$?
e2e_check "--quit with none running exits 1 (got $rc)" test "$rc" = 1
e2e_check "and says none is running" grep -q 'no Kotodoke is running' "$E2E_DIR/quit.err"
e2e_check "and makes no data directory" test ! -e "$E2E_DATA"

e2e_start K "$kotodoke" --preference
e2e_check "--preference with none running starts Kotodoke with the dialog open" \
    wait_for 15 has_mapped_window "Kanetoki Setting"
e2e_check "stderr says there is no tray and names the commands" \
    grep -q 'no system tray.*kotodoke --preference.*kotodoke --quit' "$E2E_DIR/K.log"

"$kotodoke" --preference
rc=$?
e2e_check "a second copy's --preference exits 0 (got $rc)" test "$rc" = 0
sleep 0.5
e2e_check "the open dialog is brought up, not a second one" test "$(mapped_window_count "Kanetoki Setting")" = 1

"$kotodoke" --about
rc=$?
e2e_check "a second copy's --about exits 0 (got $rc)" test "$rc" = 0
e2e_check "and the running one shows the About box" wait_for 10 has_mapped_window "Kotodoke のバージョン情報"

"$kotodoke" --quit
rc=$?
e2e_check "a second copy's --quit exits 0 (got $rc)" test "$rc" = 0
e2e_wait_exit "$K" 10
e2e_check "the running Kotodoke ends with status 0, About box and dialog up (got $E2E_RC)" test "$E2E_RC" = 0
e2e_check "End with the dialog open wrote nothing: the list is the first start's" \
    test "$(file_hex "$E2E_DAT")" = "$E2E_DEFAULT_DAT_HEX"
e2e_pass
