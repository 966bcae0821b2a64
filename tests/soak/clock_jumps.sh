#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The wall clock stepped under a running Kotodoke: back an hour, forward an hour, across midnight.
# No crash; an alarm already given is not given again when the clock comes back into its minute;
# a minute not yet given is.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_clock_jumps
kotodoke=$(e2e_program kotodoke)
mkdir -p -m 700 "$E2E_DATA"
printf '10:17 十時十七分\n09:17 九時十七分\n23:59 日付の変わる前\n00:01 日付の変わった後\n' | soak_write_alarms "$E2E_DAT"

sound_events_start 110
soak_clock_env
soak_clock_set "2026-12-22 10:16:57"
env "${SOAK_CLOCK_ENV[@]}" true # the library loads and reads the file
e2e_start K env "${SOAK_CLOCK_ENV[@]}" "${E2E_LOG_ENV[@]}" "$kotodoke"
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
# The Nth message drawn, on a screen that is up.
shown() { test "$(shown_count)" = "$1" && has_mapped_window Kotodoke; }
spoken() { test "$(soak_spoken_count)" = "$1"; }
# Steps the clock to $1 once what was said has been heard out, and notes when: nothing is heard
# from then on unless something is said.
step() {
    wait_for 10 speech_done
    wait_for 10 soak_quiet_for 1
    stepped=$EPOCHREALTIME
    SOAK_SINCE=$stepped
    soak_clock_set "$1"
    e2e_log "stepped at real time $stepped"
}
e2e_check "10:17 is shown" wait_for 10 shown 1
e2e_check "and spoken" soak_spoken_heard 1 10

step "2026-12-22 09:17:05"
e2e_check "back an hour: 09:17, not given yet, is shown" wait_for 5 shown 2
e2e_check "and spoken" soak_spoken_heard 2 10
step "2026-12-22 10:17:30"
sleep 4
e2e_check "forward an hour into 10:17 again: not shown twice" test "$(shown_count)" = 2
e2e_check "nor spoken twice ($(spoken_texts | tr '\n' ' '))" spoken 2
e2e_check "nor heard" no_sound_between "$stepped" "$EPOCHREALTIME"
step "2026-12-22 09:17:40"
sleep 4
e2e_check "back an hour into 09:17 again: not shown twice" test "$(shown_count)" = 2
e2e_check "nor spoken twice ($(spoken_texts | tr '\n' ' '))" spoken 2
e2e_check "nor heard" no_sound_between "$stepped" "$EPOCHREALTIME"

# Across midnight: 23:59, then the new day's hour signal, then 00:01.
step "2026-12-22 23:59:56"
e2e_check "23:59 is shown" wait_for 5 shown 3
e2e_check "23:59 is spoken, then midnight announced" soak_spoken_heard 4 15
step "2026-12-23 00:01:00"
e2e_check "00:01 of the new day is shown" wait_for 5 shown 4
e2e_check "and spoken" soak_spoken_heard 5 10
e2e_check "each shown once, in turn ($(shown_texts | tr '\n' ' '))" \
    test "$(shown_texts | tr '\n' ' ')" = "十時十七分 九時十七分 日付の変わる前 日付の変わった後 "
e2e_check "each spoken once, in turn ($(spoken_texts | tr '\n' ' '))" \
    test "$(spoken_texts | tr '\n' ' ')" = "十時十七分 九時十七分 日付の変わる前 0時です 日付の変わった後 "
e2e_check "Kotodoke is still running" kill -0 "$K"
kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
