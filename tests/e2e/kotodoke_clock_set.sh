#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The clock set while Kotodoke sleeps: with its only alarm at 07:30 and the hour signal off it has
# nothing to do from 06:10 on, so it sleeps without a tick. Set to just before the alarm, it wakes
# for it (the plan is made again at once, not at the end of the 80 minutes it meant to sleep); set
# back over the alarm afterwards, it does not give it a second time.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../soak/lib-soak.sh"
e2e_begin kotodoke_clock_set
kotodoke=$(e2e_program kotodoke)
mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     時計を合わせても一度だけ\n'
write_cp932 "$E2E_INI" '[Sound Effect]\nTimeSignal=OFF\n'

maps="$E2E_DIR/maps.txt"
soak_maps_start Kotodoke "$maps" 120
soak_clock_env
soak_clock_set "2026-12-22 06:10:00"
e2e_start K env "${SOAK_CLOCK_ENV[@]}" "$kotodoke"
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
# Wake-ups of all its threads: sleeps it was woken from, as the kernel counts them.
wakeups() { cat /proc/"$K"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { s += $2 } END { print s }'; }
# The warm-up speech and the font loading first: until a second passes without a wake-up.
for _ in $(seq 20); do
    w=$(wakeups)
    sleep 1
    [ "$(wakeups)" = "$w" ] && break
done
w0=$(wakeups)
sleep 6
w1=$(wakeups)
e2e_log "wake-ups in 6 s with nothing due: $((w1 - w0))"
e2e_check "asleep with nothing due: at most 2 wake-ups in 6 s (a tick a second made 6; got $((w1 - w0)))" \
    test $((w1 - w0)) -le 2
e2e_check "no message screen at 06:10" test "$(soak_map_count "$maps")" = 0

soak_clock_set "2026-12-22 07:29:57"
offset=$(cat "$SOAK_CLOCK_FILE")
due=$(date -d "2026-12-22 07:30:00" +%s)
e2e_check "set to 07:29:57, the 07:30 alarm is shown" wait_for 8 sh -c "test \$(grep -vc ready '$maps') -ge 1"
shown=$(grep -v ready "$maps" | head -n1)
late=$(awk -v s="$shown" -v o="$offset" -v d="$due" 'BEGIN { printf "%.3f", s + o - d }')
e2e_check "at 07:30:00 on the faked clock, not before (at +$late s)" awk -v l="$late" 'BEGIN { exit !(l >= 0 && l < 1) }'
sleep 2
e2e_check "shown once" test "$(soak_map_count "$maps")" = 1

# Forward past the alarm's minute, then back over it: it was given, so it stays given.
soak_clock_set "2026-12-22 07:31:20"
sleep 2
soak_clock_set "2026-12-22 07:29:58"
sleep 5
e2e_check "set back over the alarm: still shown once ($(soak_map_count "$maps") showings)" \
    test "$(soak_map_count "$maps")" = 1
e2e_check "Kotodoke is still running" kill -0 "$K"
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10
e2e_pass
