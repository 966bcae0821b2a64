#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A million alarms in the file: Kotodoke starts, docks, and still gives the one alarm of 07:30 on
# time (the whole table is scanned every second).
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_load_million
kotodoke=$(e2e_program kotodoke)
mkdir -p -m 700 "$E2E_DATA"
# 999 999 alarms at other hours (none from 07:00 to 07:59), the one that rings in the middle of them.
awk 'BEGIN {
    n = 0
    for (i = 0; n < 999999; i++) {
        m = i % 1440
        if (m >= 420 && m < 480) continue
        printf "%02d:%02d     予定%d\r\n", int(m / 60), m % 60, i
        n++
        if (n == 500000) printf "07:30     百万の中の一つ\r\n"
    }
}' | iconv -f UTF-8 -t CP932 >"$E2E_DAT"
e2e_log "alarm file: $(wc -l <"$E2E_DAT") lines, $(stat -c %s "$E2E_DAT") bytes"

streams="$E2E_DIR/streams.txt"
soak_streams_start "$streams"
maps="$E2E_DIR/maps.txt"
soak_maps_start Kotodoke "$maps" 200
today=$(date +%F)
e2e_fake_clock "$today 07:29:30"
t0=$EPOCHREALTIME
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 25 tray_icon_docked kotodoke
e2e_log "docked $(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }') s after the start"
e2e_check "no message screen before 07:30" no_mapped_window Kotodoke
due=$(date -d "$today 07:30:00" +%s)
e2e_check "the 07:30 alarm is shown" wait_for 40 sh -c "grep -vq ready '$maps'"
shown=$(grep -v ready "$maps" | head -n1)
late=$(awk -v s="$shown" -v o="$E2E_CLOCK_OFFSET" -v d="$due" 'BEGIN { printf "%.3f", s + o - d }')
e2e_check "shown within 1.5 s of 07:30:00 (at +$late s)" awk -v l="$late" 'BEGIN { exit !(l >= 0 && l < 1.5) }'
warm=$(soak_count_between "$streams" 0 "$((due - E2E_CLOCK_OFFSET))")
e2e_check "and spoken" wait_for 10 sh -c "test \$(wc -l <'$streams') -gt $warm"
sleep 3
e2e_check "once" test "$(soak_stream_count "$streams")" = $((warm + 1))
e2e_check "shown once" test "$(soak_map_count "$maps")" = 1
kill -TERM "$K"
e2e_wait_exit "$K" 15
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
