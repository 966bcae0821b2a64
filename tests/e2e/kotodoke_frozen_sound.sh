#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A sound server that stops answering (SIGSTOP) while an alarm is spoken: Kotodoke says so once on
# stderr and goes on; once the server answers again (SIGCONT), the next alarm is heard.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_frozen_sound
kotodoke=$(e2e_program kotodoke)

server=$(pgrep -f "socket=$E2E_DIR/pulse/native" | head -n1)
e2e_check "the session's sound server is found" test -n "$server"
thaw() { kill -CONT "$server" 2>/dev/null; }
trap 'thaw; e2e_cleanup' EXIT

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:31     凍った\n07:32     戻った\n'
today=$(date +%F)
e2e_fake_clock "$today 07:30:50"
QT_LOGGING_RULES="kanetoki.speech.debug=true" e2e_start K "$kotodoke"
e2e_real_clock
real_of() { echo $(($(date -d "$today $1" +%s) - E2E_CLOCK_OFFSET)); }
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
sleep_until "$(real_of 07:30:57)"

kill -STOP "$server"
e2e_log "sound server $server stopped"
e2e_check "the 07:31 alarm is shown all the same" wait_for 6 has_mapped_window Kotodoke
reported() { grep -c 'does not answer' "$E2E_DIR/K.log"; }
e2e_check "the silent server is reported on stderr" wait_for 15 sh -c "grep -q 'does not answer' '$E2E_DIR/K.log'"
sleep 3
thaw
e2e_log "sound server $server running again"

sleep_until "$(real_of 07:31:50)"
sound_events_start 30
e2e_check "the 07:32 alarm is given" wait_for 20 sh -c "grep -q 'speaking: 戻った' '$E2E_DIR/K.log'"
heard_after() { awk -v t="$1" '$1 == "on" && $2 >= t { f = 1 } END { exit !f }' "$E2E_SOUNDS_FILE"; }
e2e_check "and heard" wait_for 8 heard_after "$(real_of 07:32:00)"
e2e_check "the report came once ($(reported))" test "$(reported)" = 1
e2e_log "stderr: $(grep -v '^$' "$E2E_DIR/K.log" | head -5)"
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10
e2e_pass
