#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A FIFO renamed over the alarm list, and another over the rules file, while Kotodoke runs (no one
# ever writes to them): nothing waits on them, one line each on stderr says why the new file was
# not taken, and the alarm already loaded rings at its minute.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_fifo_list
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:31     まだ鳴る\n'
today=$(date +%F)

e2e_fake_clock "$today 07:30:40"
QT_LOGGING_RULES="kanetoki.speech.debug=true" e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke

mkfifo -m 600 "$E2E_DATA/pipe" "$E2E_DATA/pipe2"
mv -f "$E2E_DATA/pipe" "$E2E_DAT"
mv -f "$E2E_DATA/pipe2" "$E2E_DATA/Kanetoki.rules"
e2e_check "a line says the list was not taken, and why" \
    wait_for 10 grep -q 'alarm list changed but cannot be read.*Kanetoki.dat.*named pipe' "$E2E_DIR/K.log"
e2e_check "a line says the rules were not read, and why" \
    wait_for 10 grep -q 'Kanetoki.rules.*named pipe' "$E2E_DIR/K.log"
e2e_check "the 07:31 alarm comes" wait_for 25 has_mapped_window Kotodoke
e2e_check "and is spoken" wait_for 10 sh -c "grep -q 'speaking: まだ鳴る' '$E2E_DIR/K.log'"
e2e_check "each line once" test "$(grep -c 'named pipe' "$E2E_DIR/K.log")" = 2
e2e_check "still running" kill -0 "$K"
kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "it ends on SIGTERM with status 0, not held by a FIFO (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
