#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The sound server is killed while Kotodoke runs and started again (a crashed PulseAudio that
# the desktop respawns): the next alarm is still heard, on the new server.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_sound_restart
kotodoke=$(e2e_program kotodoke)
mkdir -p -m 700 "$E2E_DATA"
printf '07:30 一つ目です\n07:31 二つ目です\n' | soak_write_alarms "$E2E_DAT"

streams="$E2E_DIR/streams.txt"
soak_streams_start "$streams"
e2e_fake_clock "$(date +%F) 07:29:56"
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
warm=$(soak_stream_count "$streams")
e2e_check "the 07:30 alarm is spoken (stream $(soak_stream_count "$streams") after $warm)" \
    wait_for 15 sh -c "test \$(wc -l <'$streams') -gt $warm"
sleep 5

pa=$(soak_session_pid pulseaudio)
e2e_check "the session's sound server is found" test -n "$pa"
kill -KILL "$pa"
e2e_check "the sound server is gone" wait_for 10 sh -c '! pactl info >/dev/null 2>&1'
sleep 3
e2e_check "Kotodoke outlives the sound server" kill -0 "$K"
e2e_check "a new sound server starts" soak_pulse_start
again="$E2E_DIR/streams-again.txt"
soak_streams_start "$again"
rec="$E2E_DIR/sink.raw"
sink_record_start "$rec"

e2e_check "the 07:31 alarm is spoken on the new server" wait_for 75 sh -c "test -s '$again'"
e2e_check "and heard there" wait_for 10 sound_heard "$rec"
e2e_check "Kotodoke keeps running" kill -0 "$K"
kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
