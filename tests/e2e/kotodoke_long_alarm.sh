#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A long alarm does not hold the next one's voice back: a 4 096-character message at 07:30 is
# still being spoken when 07:31 comes; at 07:31 its speech stops and the short 07:31 alarm is
# heard at once. Then a dismissal: a click on the screen of a long alarm silences it.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_long_alarm
kotodoke=$(e2e_program kotodoke)

long=$(printf 'おはようございます、%.0s' $(seq 409))おはようござ
mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" "07:30     $long\n07:31     次の予定\n07:33     $long\n"
today=$(date +%F)
due=$(date -d "$today 07:31:00" +%s)

e2e_fake_clock "$today 07:30:52"
e2e_start K "$kotodoke"
e2e_real_clock
real_of() { echo $(($1 - E2E_CLOCK_OFFSET)); }
e2e_check "the 07:30 alarm is shown" wait_for 5 has_mapped_window Kotodoke
sound_events_start 40
# Heard before 07:31, so the 07:30 message is still being spoken at the minute.
e2e_check "the long message is heard before 07:31" wait_for 6 sound_between "$(date +%s)" "$(real_of "$due")"
sleep_until "$(real_of $((due + 5)))"
heard=$(sound_on_after "$(real_of "$due")")
awk -v o="$E2E_CLOCK_OFFSET" '{ printf "%s %.3f\n", $1, $2 + o }' "$E2E_SOUNDS_FILE" | while read -r w t; do e2e_log "sound $w $(date -d "@$t" +%T.%N | cut -c1-12)"; done
e2e_log "sound at or after 07:31: $(awk -v h="$heard" -v d="$(real_of "$due")" 'BEGIN { if (h != "") printf "%.0f ms", (h - d) * 1000; else print "none" }')"
e2e_check "the 07:31 alarm is heard within 300 ms of its minute" \
    awk -v h="$heard" -v d="$(real_of "$due")" 'BEGIN { exit !(h != "" && h - d <= 0.3) }'
e2e_check "and the long message is heard no more (silence from 07:31:03)" \
    no_sound_between "$(real_of $((due + 3)))" "$(date +%s.%N)"

kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10

# 07:33: the long message again; a click on the black border silences it at once.
e2e_fake_clock "$today 07:33:00"
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the 07:33 alarm is shown" wait_for 5 has_mapped_window Kotodoke
sound_events_start 30
e2e_check "it is heard" wait_for 8 sound_between "$(date +%s)" "$(($(date +%s) + 60))"
sleep 1
screen=$(mapped_window_by_name Kotodoke)
clicked=$(date +%s.%N)
click_at "$screen" 4 4 1
e2e_check "a click hides it" wait_for 3 no_mapped_window Kotodoke
sleep 3
e2e_check "and its voice stops (silence from half a second after the click)" \
    no_sound_between "$(awk -v c="$clicked" 'BEGIN { printf "%.3f", c + 0.5 }')" "$(date +%s.%N)"
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10
e2e_pass
