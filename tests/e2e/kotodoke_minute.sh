#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The rest of an alarm's minute and the hour signal: Kotodoke started at 07:30:55 with an alarm
# at 07:30 shows it at once and puts it away by itself at 07:31; a key press puts it away too;
# at 08:00 with the hour signal on it speaks the hour with no message screen.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_minute
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
# A long message: its speech is still going when the program is ended below.
write_cp932 "$E2E_DAT" '07:30     おはようございます、今日は燃えるゴミの日です、忘れずに出してください\n'
write_cp932 "$E2E_INI" '[Sound Effect]\nTimeSignal=ON\n'
today=$(date +%F)

e2e_fake_clock "$today 07:30:55"
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "started inside the alarm's minute, the message screen comes at once" \
    wait_for 4.5 has_mapped_window Kotodoke
e2e_check "it goes away by itself when the minute ends" wait_for 6 no_mapped_window Kotodoke
gone=$(faked_now)
e2e_log "hidden at $(date -d "@$gone" +%T.%N) faked time"
e2e_check "not before 07:31:00" awk -v n="$gone" -v d="$(date -d "$today 07:31:00" +%s)" 'BEGIN { exit !(n >= d) }'
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10

# A key press puts the screen away at once: the screen takes the keyboard focus when it comes.
e2e_fake_clock "$today 07:30:40"
e2e_start K3 "$kotodoke"
e2e_real_clock
e2e_check "shown again by a new start inside the minute" wait_for 8 has_mapped_window Kotodoke
sleep 0.3
xdotool key space
e2e_check "a key press hides it" wait_for 3 no_mapped_window Kotodoke
# Ended while the message is being spoken: speech stops, the program does not wait for it.
sleep 0.5
start=$(date +%s.%N)
kill -TERM "$K3"
e2e_wait_exit "$K3" 10
took=$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - s }')
e2e_check "SIGTERM during the speech ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_check "at once, without speaking to the end (${took}s)" awk -v t="$took" 'BEGIN { exit !(t < 1.5) }'

# The hour signal: non-silent sound from 08:00 (not before) and no screen.
e2e_fake_clock "$today 07:59:57"
e2e_start K2 "$kotodoke"
e2e_real_clock
hour=$(date -d "$today 08:00:00" +%s)
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
sound_onset_start 10
e2e_check "listening before 08:00" awk -v n="$(faked_now)" -v d="$hour" 'BEGIN { exit !(n < d) }'
e2e_check "the hour is heard" wait_for 8 has_sound_onset
onset=$(awk -v s="$(sound_onset)" -v o="$E2E_CLOCK_OFFSET" 'BEGIN { printf "%.3f", s + o }')
e2e_log "speech starts at $(date -d "@$onset" +%T.%N) faked time"
e2e_check "it starts at 08:00, not before, within 1.5 s" \
    awk -v n="$onset" -v d="$hour" 'BEGIN { exit !(n >= d && n < d + 1.5) }'
e2e_check "the hour signal shows no message screen" no_mapped_window Kotodoke
kill -TERM "$K2"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K2" 10
e2e_pass
