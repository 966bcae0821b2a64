#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sixty alarms in one minute: all sixty are spoken, one after another in the order of the file, and
# the message screen is put up once and holds one message at a time until the minute is over.
# The order is read from Kotodoke's speech log (kanetoki.speech), one line per text as its speaking
# begins; the sound at the sink while each is logged shows it was heard.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_load_minute
kotodoke=$(e2e_program kotodoke)
mkdir -p -m 700 "$E2E_DATA"
for i in $(seq 1 60); do echo "07:30 $i"; done | soak_write_alarms "$E2E_DAT"

maps="$E2E_DIR/maps.txt"
soak_maps_start Kotodoke "$maps" 200
sound_events_start 300
e2e_fake_clock "$(date +%F) 07:29:56"
QT_LOGGING_RULES="kanetoki.speech.debug=true" e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
e2e_check "the message screen comes at 07:30" wait_for 10 has_mapped_window Kotodoke
e2e_check "all sixty are spoken and heard" soak_spoken_heard 60 280
sleep 3
e2e_check "none twice ($(soak_spoken_count) texts)" test "$(soak_spoken_count)" = 60
spoken="$E2E_DIR/spoken.txt"
sed -n 's/^kanetoki\.speech: speaking: \(.*\) reading: .*$/\1/p' "$E2E_DIR/K.log" >"$spoken"
# The pause spoken at start-up comes first.
{ echo "、"; seq 1 60; } >"$E2E_DIR/expected.txt"
e2e_check "spoken in the order of the file ($(tr '\n' ' ' <"$spoken" | cut -c1-60)...)" \
    cmp -s "$spoken" "$E2E_DIR/expected.txt"
e2e_check "the screen was put up once ($(soak_map_count "$maps"))" test "$(soak_map_count "$maps")" = 1
e2e_check "Kotodoke keeps running" kill -0 "$K"
kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
