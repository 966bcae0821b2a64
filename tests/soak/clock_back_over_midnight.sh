#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The clock set back a few seconds just after midnight (a time server's correction): the alarms of
# 23:59 and 00:00 and the midnight hour signal, all already given, are not given a second time
# when the clock runs through them again.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_clock_back_over_midnight
kotodoke=$(e2e_program kotodoke)
mkdir -p -m 700 "$E2E_DATA"
printf '23:59 日付の変わる前\n00:00 日付の変わり目\n' | soak_write_alarms "$E2E_DAT"

sound_events_start 80
soak_clock_env
soak_clock_set "2026-12-22 23:59:54"
e2e_start K env "${SOAK_CLOCK_ENV[@]}" "${E2E_LOG_ENV[@]}" "$kotodoke"
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
# The Nth message drawn, on a screen that is up.
shown() { test "$(shown_count)" = "$1" && has_mapped_window Kotodoke; }
e2e_check "23:59 is shown" wait_for 10 shown 1
e2e_check "00:00 is shown" wait_for 10 shown 2
e2e_check "23:59 and 00:00 are spoken, and midnight announced" soak_spoken_heard 3 20
# Set back once all that was said has been heard out: nothing more is heard after.
wait_for 10 speech_done
wait_for 10 soak_quiet_for 1
stepped=$EPOCHREALTIME
soak_clock_set "2026-12-22 23:59:50"
sleep 14
e2e_check "back over midnight: 23:59 and 00:00 not shown twice ($(shown_count) showings)" test "$(shown_count)" = 2
e2e_check "nor spoken twice ($(spoken_texts | tr '\n' ' '))" test "$(soak_spoken_count)" = 3
e2e_check "nor heard" no_sound_between "$stepped" "$EPOCHREALTIME"
e2e_check "Kotodoke is still running" kill -0 "$K"
kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
