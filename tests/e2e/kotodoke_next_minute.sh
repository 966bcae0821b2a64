#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Alarms in consecutive minutes, the second on the full hour with the hour signal on: at 08:00 the
# second alarm's message takes the first one's screen over in the same moment (not a second later;
# the screen is not put away and up again between them), and is spoken before "8時です".
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_next_minute
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:59     一つ目の予定\n08:00     二つ目の予定\n'
write_cp932 "$E2E_INI" '[Sound Effect]\nTimeSignal=ON\n'
today=$(date +%F)
due=$(date -d "$today 08:00:00" +%s)

e2e_fake_clock "$today 07:59:48"
# Every text spoken is logged with its reading, in the order spoken, and every message the screen
# draws with the (faked) time it was drawn.
e2e_start K env "${E2E_LOG_ENV[@]}" "$kotodoke"
e2e_real_clock
e2e_check "the 07:59 alarm is shown" wait_for 9 has_mapped_window Kotodoke
"$E2E_XWATCH" maps Kotodoke 18 >"$E2E_DIR/maps.out" 2>/dev/null &
E2E_PIDS+=("$!")
e2e_check "the map watcher listens" wait_for 5 grep -q ready "$E2E_DIR/maps.out"
e2e_check "the 08:00 alarm's message comes" wait_for 18 sh -c "grep -q 'showing: 二つ目の予定' '$E2E_DIR/K.log'"
stayed_up() { test "$(grep -vc ready "$E2E_DIR/maps.out")" = 0 && has_mapped_window Kotodoke; }
e2e_check "on the same screen, up all the while (mapped again $(grep -vc ready "$E2E_DIR/maps.out") times)" stayed_up
e2e_check "drawn after the 07:59 one ($(shown_texts | tr '\n' ' '))" test "$(shown_texts | tr '\n' ' ')" = "一つ目の予定 二つ目の予定 "
shown=$(shown_at 2)
e2e_log "drawn at $(date -d "@$shown" +%T.%N) faked time"
e2e_check "at 08:00, not before" awk -v n="$shown" -v d="$due" 'BEGIN { exit !(n >= d) }'
e2e_check "within half a second of 08:00 (one tick, not two)" awk -v n="$shown" -v d="$due" 'BEGIN { exit !(n < d + 0.5) }'

e2e_check "the alarm's message and the hour are both spoken" wait_for 10 sh -c "grep -q '8時です' '$E2E_DIR/K.log'"
order=$(spoken_texts | tr '\n' ' ')
e2e_log "spoken in this order: $order"
e2e_check "the 08:00 alarm is spoken before the hour" test "$order" = "一つ目の予定 二つ目の予定 8時です "
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10
e2e_pass
