#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The X server goes away under Kotodoke (the session ends, Xvfb crashes): Kotodoke ends rather
# than hang on, says why, leaves its lock free, and a new Kotodoke on a new display starts.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_x_gone
kotodoke=$(e2e_program kotodoke)

e2e_start K "$kotodoke"
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
lock=$(ls "$E2E_DATA"/*.lock 2>/dev/null | head -n1)
e2e_check "Kotodoke holds a lock file in its data directory ($lock)" test -n "$lock"

x=$(soak_session_pid Xvfb)
e2e_check "the session's X server is found" test -n "$x"
kill -KILL "$x"
e2e_wait_exit "$K" 15
rc=$E2E_RC
e2e_log "Kotodoke's output: $(tr '\n' '|' <"$E2E_DIR/K.log")"
e2e_check "Kotodoke ends when its display goes (status $rc)" test "$rc" != 255
e2e_check "it does not end as if all were well, nor crash (status $rc)" test "$rc" -ge 1 -a "$rc" -lt 128
e2e_check "it says why on stderr" grep -qiE 'x11|display|connection' "$E2E_DIR/K.log"

e2e_check "nobody holds the lock any more" flock -n "$lock" true

# A new desktop: X server and tray host.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$E2E_DIR/display2" >"$E2E_DIR/xvfb2.log" 2>&1 &
E2E_PIDS+=("$!")
e2e_check "a new X server starts" wait_for 20 grep -q '^[0-9]' "$E2E_DIR/display2"
export DISPLAY=":$(head -n1 "$E2E_DIR/display2")"
e2e_check "and a tray host on it" soak_icewm_start
e2e_start K2 "$kotodoke"
e2e_check "a new Kotodoke starts and docks" wait_for 15 tray_icon_docked kotodoke
e2e_check "it stays running (the old lock did not turn it away)" kill -0 "$K2"
kill -TERM "$K2"
e2e_wait_exit "$K2" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
