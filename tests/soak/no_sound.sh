#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# No sound server at all: the alarms are still shown, the fault is told once on stderr in one
# clear line, and Kotodoke neither crashes nor stops giving alarms.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_no_sound
kotodoke=$(e2e_program kotodoke)
mkdir -p -m 700 "$E2E_DATA"
printf '07:30 音なしの一つ目\n07:31 音なしの二つ目\n' | soak_write_alarms "$E2E_DAT"

# Nothing answers on this socket; no server is spawned either.
export PULSE_SERVER="unix:$E2E_DIR/no-sound-server" PULSE_CLIENTCONFIG=/dev/null
export ALSA_CONFIG_PATH=/dev/null
e2e_fake_clock "$(date +%F) 07:29:56"
e2e_start K env "${E2E_LOG_ENV[@]}" "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
e2e_check "the 07:30 alarm is shown" wait_for 10 has_mapped_window Kotodoke
second_shown() { test "$(shown_count)" -ge 2 && has_mapped_window Kotodoke; }
e2e_check "the 07:31 alarm is shown" wait_for 70 second_shown
sleep 3
e2e_check "Kotodoke is still running" kill -0 "$K"
log="$E2E_DIR/K.log"
e2e_log "stderr: $(tr '\n' '|' <"$log")"
# Qt's PulseAudio backend adds a warning of its own ("PulseAudioService: pa_context_connect()
# failed") that the program cannot word; its own line is told once however many alarms come.
lines=$(grep -c '^kanetoki speech:' "$log")
e2e_check "the missing sound is told in one line of Kotodoke's (got $lines)" test "$lines" = 1
e2e_check "the line says what is wrong" grep -qiE '^kanetoki speech:.*(sound|audio|device)' "$log"
# (The speech and screen logs asked for above are left out too.)
other=$(grep -v '^kanetoki speech:' "$log" | grep -v ' kanetoki\.\(speech\|screen\): ' |
    grep -vc 'PulseAudioService: pa_context_connect() failed')
e2e_check "nothing else on stderr (got $other other lines)" test "$other" = 0
kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
