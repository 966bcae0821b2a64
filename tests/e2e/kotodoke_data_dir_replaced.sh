#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The data directory removed and made again while Kotodoke runs (rm -rf, a new list two seconds
# later): no second copy can start, the new list is taken up at once, its alarm rings once and the
# deleted list's alarm never. Then the lock file alone deleted: still no second copy.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_data_dir_replaced
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:31     古い伝言\n'
today=$(date +%F)

e2e_fake_clock "$today 07:30:45"
QT_LOGGING_RULES="kanetoki.speech.debug=true" e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke

rm -rf "$E2E_DATA"
sleep 2
mkdir -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:31     新しい伝言\n'

second_copy_ends() {
    e2e_fake_clock "$today 07:30:50"
    "$kotodoke" >"$E2E_DIR/second.log" 2>&1 &
    local pid=$!
    E2E_PIDS+=("$pid")
    e2e_real_clock
    e2e_wait_exit "$pid" 10 && [ "$E2E_RC" = 0 ]
}
e2e_check "a second copy ends at once" second_copy_ends
e2e_check "the 07:31 alarm comes" wait_for 20 has_mapped_window Kotodoke
sleep 3
e2e_log "spoken: $(spoken_texts | tr '\n' '|')"
e2e_check "from the new list, once; the deleted list's never" test "$(spoken_texts)" = "新しい伝言"

rm -f "$E2E_DATA/kotodoke.lock"
e2e_check "the lock file deleted: a second copy still ends at once" second_copy_ends
e2e_check "the first copy runs on" kill -0 "$K"
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10
e2e_pass
