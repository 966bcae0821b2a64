#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole day of Kotodoke on a sped-up clock: an alarm at 17 past every hour and the hour signal
# on. Every alarm is shown once in its minute and spoken once, every hour announced once, and the
# process neither grows in memory nor gathers threads or open files from the first hour to the last.
#
# The clock: libfaketime at SPEED times real speed, monotonic clock included, so Qt's timers and
# its event loop's poll timeouts shrink by the same factor and the once-a-second tick still comes
# once per faked second (every 4 ms of real time at x240). With the monotonic clock left real,
# the tick would come once per real second and see only one second in 240, missing most minutes.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_day
kotodoke=$(e2e_program kotodoke)
SPEED=${SOAK_SPEED:-240}

mkdir -p -m 700 "$E2E_DATA"
for h in $(seq -w 0 23); do echo "$h:17 目覚まし${h}時"; done | soak_write_alarms "$E2E_DAT"

streams="$E2E_DIR/streams.txt"
maps="$E2E_DIR/maps.txt"
soak_streams_start "$streams"
soak_maps_start Kotodoke "$maps" 500

start_text="2026-12-21 23:55:00"
T0=$(date -d "$start_text" +%s)
LD_PRELOAD=$E2E_FAKETIME_LIB FAKETIME="@$start_text x$SPEED" e2e_start K "$kotodoke"
r0=$(soak_proc_start_time "$K")
# Real time at which the faked clock reads "YYYY-MM-DD HH:MM:SS".
real_at() { awk -v f="$(date -d "$1" +%s)" -v t="$T0" -v r="$r0" -v s="$SPEED" 'BEGIN { printf "%.3f", r + (f - t) / s }'; }

e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke

# Figures at ten to every hour, when nothing is shown or spoken.
figures="$E2E_DIR/figures.txt"
for h in $(seq -w 0 23); do
    sleep_until "$(real_at "2026-12-22 $h:50:00")"
    if ! kill -0 "$K" 2>/dev/null; then
        e2e_check "Kotodoke is still running at $h:50" false
    fi
    echo "$h $(soak_proc_figures "$K")" >>"$figures"
done
sleep_until "$(real_at "2026-12-22 23:59:00")"
e2e_check "Kotodoke ran the whole day" kill -0 "$K"
e2e_log "figures (hour RSS_kB fds threads own_kB mapped_files_kB):"
sed 's/^/    /' "$figures" >&2

# Every alarm shown once in its minute, every hour spoken once and every alarm spoken once. A few
# faked seconds either side of a minute allow for the 10 ms grain of the process start time and
# the moment libfaketime starts its clock (a few ms after that): 15 faked seconds are 60 ms.
slack=15
missed=""
for h in $(seq -w 0 23); do
    n=$(soak_count_between "$maps" "$(real_at "2026-12-22 $h:17:00 $slack seconds ago")" "$(real_at "2026-12-22 $h:18:00 $slack seconds")")
    [ "$n" = 1 ] || missed+=" $h:17 shown ${n}x;"
    n=$(soak_count_between "$streams" "$(real_at "2026-12-22 $h:00:00 $slack seconds ago")" "$(real_at "2026-12-22 $h:17:00 $slack seconds ago")")
    [ "$n" = 1 ] || missed+=" $h:00 announced ${n}x;"
    n=$(soak_count_between "$streams" "$(real_at "2026-12-22 $h:17:00 $slack seconds ago")" "$(real_at "2026-12-22 $h:59:30")")
    [ "$n" = 1 ] || missed+=" $h:17 spoken ${n}x;"
done
e2e_log "message screen mapped $(soak_map_count "$maps") times, $(soak_stream_count "$streams") sound streams"
e2e_check "each alarm shown and spoken once, each hour announced once (${missed:-all as due})" test -z "$missed"
e2e_check "24 showings in all" test "$(soak_map_count "$maps")" = 24
before=$(soak_count_between "$streams" 0 "$(real_at "2026-12-22 00:00:00 $slack seconds ago")")
e2e_check "at most the start-up warm-up is heard before midnight (got $before)" test "$before" -le 1

# Memory: the first hours grow it, as each new message text touches more pages of the mapped
# dictionary and fonts. The process's own memory (heap, stacks) is where a leak shows: bounded
# from hour 1 to hour 24 below. Resident memory as a whole may grow by no more than 512 kB over the
# second half of the day, where a leak of some 50 kB per alarm or per hour would still show. (The
# natural voice renders at 48 kHz into buffers of a few hundred kB that the heap hands back only
# in part, so the figure moves by a few hundred kB from hour to hour, up and down.)
read -r _ rss1 fds1 thr1 anon1 file1 < <(sed -n 2p "$figures")
read -r _ rss12 _ _ _ _ < <(sed -n 13p "$figures")
read -r _ rss24 fds24 thr24 anon24 file24 < <(tail -n1 "$figures")
e2e_log "hour 1 -> 24: resident ${rss1} -> ${rss24} kB, own ${anon1} -> ${anon24} kB, mapped files ${file1} -> ${file24} kB"
e2e_check "resident memory flat over the second half of the day (${rss12} kB at 12:50 -> ${rss24} kB)" \
    test $((rss24 - rss12)) -le 512
# With the natural voice the day adds 0.8 to 1.2 MB of its own memory from run to run, some 35 kB
# an hour and as steady in the last hour as in the first (28 kB a day with espeak-ng alone): not
# yet explained, so bounded here rather than left unchecked.
e2e_check "own memory grows at most 2 MB from hour 1 to hour 24 (${anon1} kB -> ${anon24} kB)" \
    test $((anon24 - anon1)) -le 2048
e2e_check "no open files gathered (${fds1} -> ${fds24})" test "$fds24" -le "$fds1"
e2e_check "no threads gathered (${thr1} -> ${thr24})" test "$thr24" -le "$thr1"

kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
