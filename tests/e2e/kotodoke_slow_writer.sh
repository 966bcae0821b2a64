#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A list written slowly in place during an alarm's minute (truncated, then pieces 0.5 s apart, the
# first ending inside a character) gives the alarm with its whole message, never a cut one; and a
# message changed while its alarm is on the screen is shown and spoken anew.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_slow_writer
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:00     前の一覧\n'
line="$E2E_DIR/line.bin"
write_cp932 "$line" '07:30     ゆっくり書かれた伝言\n'
today=$(date +%F)

e2e_fake_clock "$today 07:29:58"
QT_LOGGING_RULES="kanetoki.speech.debug=true" e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
due=$(($(date -d "$today 07:30:00" +%s) - E2E_CLOCK_OFFSET))
sleep "$(awk -v t="$due" -v n="$(date +%s.%N)" 'BEGIN { d = t - n; if (d < 0) d = 0; printf "%.3f", d }')"

# Truncated and written in three pieces: 19 bytes end in the middle of "っ".
exec 3>"$E2E_DAT"
dd if="$line" bs=1 count=19 status=none >&3
sleep 0.5
dd if="$line" bs=1 skip=19 count=8 status=none >&3
sleep 0.5
dd if="$line" bs=1 skip=27 status=none >&3
exec 3>&-

alarm_spoken() { grep 'speaking: ' "$E2E_DIR/K.log" | grep -v 'speaking: 、' | grep -v '時です'; }
e2e_check "the alarm is shown" wait_for 6 has_mapped_window Kotodoke
e2e_check "and spoken" wait_for 12 alarm_spoken # (the sanitizer build loads the voice slowly)
sleep 1
e2e_log "spoken: $(alarm_spoken | tr '\n' '|')"
e2e_check "with the whole message, once" test "$(alarm_spoken | sed 's/ reading:.*//')" = "kanetoki.speech: speaking: ゆっくり書かれた伝言"

# Saved anew within the minute (by renaming, as Yoteicho saves) with another message.
write_cp932 "$E2E_DATA/new.tmp" '07:30     書き直した伝言\n'
mv "$E2E_DATA/new.tmp" "$E2E_DAT"
e2e_check "the changed message is spoken" wait_for 4 sh -c "grep -q 'speaking: 書き直した伝言' '$E2E_DIR/K.log'"
e2e_check "and is on the screen" has_mapped_window Kotodoke
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10
e2e_pass
