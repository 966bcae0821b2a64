#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The night summer time ends (Europe/Berlin, 2027-10-31: 03:00 summer time becomes 02:00, so
# 02:00 to 02:59 come twice). The 02:30 alarm is shown at the first 02:30 and not at the second;
# the clock stepped into the repeated hour and then on past it lists nothing as missed.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../soak/lib-soak.sh"
e2e_begin kotodoke_dst_autumn
kotodoke=$(e2e_program kotodoke)
export TZ=Europe/Berlin
mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '02:30     二時半の薬\n'
write_cp932 "$E2E_INI" '[Sound Effect]\nTimeSignal=OFF\n'

soak_clock_env
soak_clock_set "2027-10-31 02:29:55 +0200"
e2e_start K env "${SOAK_CLOCK_ENV[@]}" "${E2E_LOG_ENV[@]}" "$kotodoke"
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
e2e_check "the first 02:30 shows the alarm" wait_for 15 sh -c "grep -q 'showing: 二時半の薬' '$E2E_DIR/K.log'"
sleep 2
# On past its minute, then an hour later by the clock: the repeated 02:30.
soak_clock_set "2027-10-31 02:31:10 +0200"
sleep 3
soak_clock_set "2027-10-31 02:29:56 +0100"
sleep 8
e2e_check "the second 02:30 shows nothing ($(shown_count) showings)" test "$(shown_count)" = 1
soak_clock_set "2027-10-31 03:10:00 +0100"
sleep 3
e2e_check "still shown once ($(shown_count))" test "$(shown_count)" = 1
e2e_check "nothing reported missed" sh -c "! grep -Eq 'missed|passed when' '$E2E_DIR/K.log'"
# Asleep with nothing due: the repeated hour is no reason to tick on and on.
w0=$(awk '/^voluntary_ctxt_switches:/ { s += $2 } END { print s }' /proc/"$K"/task/*/status)
sleep 3
w1=$(awk '/^voluntary_ctxt_switches:/ { s += $2 } END { print s }' /proc/"$K"/task/*/status)
e2e_check "asleep afterwards (wake-ups in 3 s: $((w1 - w0)))" test $((w1 - w0)) -le 3
e2e_check "Kotodoke is still running" kill -0 "$K"
e2e_pass
