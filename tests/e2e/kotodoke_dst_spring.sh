#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The night summer time begins (Europe/Berlin, 2027-03-28: 02:00 becomes 03:00). With the hour
# signal on, an alarm at 02:30 (a time that night does not have) and one at 03:01, Kotodoke started
# before 02:00 gives the 02:30 alarm and "3時です" at 03:00, the first minute after the gap, and
# the 03:01 alarm at 03:01; it never says "2時です" and lists nothing as missed.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_dst_spring
kotodoke=$(e2e_program kotodoke)
export TZ=Europe/Berlin
mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '02:30     二時半の薬\n03:01     三時一分の電話\n'
write_cp932 "$E2E_INI" '[Sound Effect]\nTimeSignal=ON\n'

e2e_fake_clock "2027-03-28 01:59:50"
e2e_start K env "${E2E_LOG_ENV[@]}" "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
gap_end=$(date -d "2027-03-28 03:00:00" +%s)
e2e_check "the 02:30 alarm is shown at the gap's end" wait_for 20 sh -c "test \$(grep -c 'showing: 二時半の薬' '$E2E_DIR/K.log') -ge 1"
at=$(shown_at 1)
e2e_check "shown at 03:00 on the faked clock, not before (at $at, 03:00 is $gap_end)" \
    awk -v a="$at" -v g="$gap_end" 'BEGIN { exit !(a >= g && a < g + 2) }'
e2e_check "the hour signal says 3時です" wait_for 15 sh -c "spoken_texts() { grep 'speaking: ' '$E2E_DIR/K.log' | sed 's/^.*speaking: //; s/ reading: .*\$//'; }; spoken_texts | grep -qx '3時です'"
e2e_check "the 03:01 alarm is shown" wait_for 75 sh -c "grep -q 'showing: 三時一分の電話' '$E2E_DIR/K.log'"
at=$(shown_at "$(shown_texts | grep -n '三時一分の電話' | head -n1 | cut -d: -f1)")
e2e_check "at 03:01 (at $at)" awk -v a="$at" -v g="$((gap_end + 60))" 'BEGIN { exit !(a >= g && a < g + 2) }'
sleep 1
e2e_log "spoken: $(spoken_texts | tr '\n' '|')"
e2e_check "no 2時です: that hour did not exist" sh -c "! grep -q 'speaking: 2時です' '$E2E_DIR/K.log'"
e2e_check "each given once" test "$(shown_texts | grep -c -e 二時半の薬 -e 三時一分の電話)" = 2
e2e_check "nothing reported missed" sh -c "! grep -Eq 'missed|passed when' '$E2E_DIR/K.log'"
e2e_check "Kotodoke is still running" kill -0 "$K"
e2e_pass
