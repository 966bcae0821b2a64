#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Two whole days of Kotodoke on a sped-up clock: an alarm at 17 past every hour and the hour
# signal on. Every alarm is shown once in its minute and spoken once, every hour announced once,
# and the process neither grows in memory over the second day nor gathers threads or open files.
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
days=(2026-12-22 2026-12-23)

mkdir -p -m 700 "$E2E_DATA"
for h in $(seq -w 0 23); do echo "$h:17 目覚まし${h}時"; done | soak_write_alarms "$E2E_DAT"

streams="$E2E_DIR/streams.txt"
maps="$E2E_DIR/maps.txt"
soak_streams_start "$streams"
soak_maps_start Kotodoke "$maps" 900

start_text="2026-12-21 23:55:00"
T0=$(date -d "$start_text" +%s)
LD_PRELOAD=$E2E_FAKETIME_LIB FAKETIME="@$start_text x$SPEED" e2e_start K "$kotodoke"
r0=$(soak_proc_start_time "$K")
# Real time at which the faked clock reads "YYYY-MM-DD HH:MM:SS".
real_at() { awk -v f="$(date -d "$1" +%s)" -v t="$T0" -v r="$r0" -v s="$SPEED" 'BEGIN { printf "%.3f", r + (f - t) / s }'; }

e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke

# Figures at ten to every hour, when nothing is shown or spoken: one line an hour, day 1's 24
# hours first.
figures="$E2E_DIR/figures.txt"
for day in "${days[@]}"; do
    for h in $(seq -w 0 23); do
        sleep_until "$(real_at "$day $h:50:00")"
        if ! kill -0 "$K" 2>/dev/null; then
            e2e_check "Kotodoke is still running on $day at $h:50" false
        fi
        echo "${day#*-*-} $h $(soak_proc_figures "$K")" >>"$figures"
    done
done
sleep_until "$(real_at "${days[-1]} 23:59:00")"
e2e_check "Kotodoke ran both days" kill -0 "$K"
e2e_log "figures (day hour RSS_kB fds threads own_kB mapped_files_kB):"
sed 's/^/    /' "$figures" >&2

# Every alarm shown once in its minute, every hour spoken once and every alarm spoken once. A few
# faked seconds either side of a minute allow for the 10 ms grain of the process start time and
# the moment libfaketime starts its clock (a few ms after that): 15 faked seconds are 60 ms.
slack=15
missed=""
for day in "${days[@]}"; do
    for h in $(seq -w 0 23); do
        at="$day $h"
        n=$(soak_count_between "$maps" "$(real_at "$at:17:00 $slack seconds ago")" "$(real_at "$at:18:00 $slack seconds")")
        [ "$n" = 1 ] || missed+=" $at:17 shown ${n}x;"
        n=$(soak_count_between "$streams" "$(real_at "$at:00:00 $slack seconds ago")" "$(real_at "$at:17:00 $slack seconds ago")")
        [ "$n" = 1 ] || missed+=" $at:00 announced ${n}x;"
        n=$(soak_count_between "$streams" "$(real_at "$at:17:00 $slack seconds ago")" "$(real_at "$at:59:30")")
        [ "$n" = 1 ] || missed+=" $at:17 spoken ${n}x;"
    done
done
e2e_log "message screen mapped $(soak_map_count "$maps") times, $(soak_stream_count "$streams") sound streams"
e2e_check "each alarm shown and spoken once, each hour announced once (${missed:-all as due})" test -z "$missed"
e2e_check "48 showings in all" test "$(soak_map_count "$maps")" = 48
before=$(soak_count_between "$streams" 0 "$(real_at "${days[0]} 00:00:00 $slack seconds ago")")
e2e_check "at most the start-up warm-up is heard before midnight (got $before)" test "$before" -le 1

# Memory. The first day grows the process's own memory (heap, stacks: where a leak shows) by 0.8 to
# 1.2 MB from 01:50 to 23:50, some 30 kB an hour with a step of about 260 kB in the eleventh; the
# second day, which says the same 48 texts again, adds 50 to 300 kB (the more, the more the first
# pieces are cut short for the voice to start sooner; the third and fourth add less again, in
# bench_speech_day 190 and 170 kB). What the first day adds is the
# malloc arenas' high-water marks rising while each text is read, rendered and played for the first
# time, nearly all of it in one speaking thread's arena, mostly free there but kept resident: each
# longer or new text needs a little more, and once all of them have been said nothing more is
# needed. A day alone cannot tell that from a leak of the same size, so the first day is only held
# to its fill and the second is where a leak must show. The natural voice renders at 48 kHz into
# buffers of a few hundred kB that the heap hands back only in part, so a single figure moves by up
# to a few hundred kB from one hour to the next, up and down: the second day is taken by its floor,
# the least figure of three hours at either end (01:50 to 03:50, 21:50 to 23:50), which the 35 kB
# an hour of a per-text leak lifts by some 700 kB and one of 25 kB an hour still past the bound.
day_figures() { sed -n "$1,$2p" "$figures"; }
least() { awk -v c="$1" 'NR == 1 || $c < m { m = $c } END { print m }'; }
read -r _ _ rss1 fds1 thr1 anon1 file1 < <(day_figures 2 2)
read -r _ _ rss24 _ _ anon24 file24 < <(day_figures 24 24)
read -r _ _ _ fds48 thr48 _ _ < <(tail -n1 "$figures")
e2e_log "day 1, 01:50 -> 23:50: resident ${rss1} -> ${rss24} kB, own ${anon1} -> ${anon24} kB, mapped files ${file1} -> ${file24} kB"
e2e_check "own memory grows at most 2 MB over the first day (${anon1} kB -> ${anon24} kB)" \
    test $((anon24 - anon1)) -le 2048
own_from=$(day_figures 26 28 | least 6)
own_to=$(day_figures 46 48 | least 6)
rss_from=$(day_figures 26 28 | least 3)
rss_to=$(day_figures 46 48 | least 3)
e2e_log "day 2, floor of 01:50-03:50 -> floor of 21:50-23:50: own ${own_from} -> ${own_to} kB, resident ${rss_from} -> ${rss_to} kB"
e2e_check "own memory flat over the second day (${own_from} kB -> ${own_to} kB)" \
    test $((own_to - own_from)) -le 512
e2e_check "resident memory flat over the second day (${rss_from} kB -> ${rss_to} kB)" \
    test $((rss_to - rss_from)) -le 640
e2e_check "no open files gathered (${fds1} -> ${fds48})" test "$fds48" -le "$fds1"
e2e_check "no threads gathered (${thr1} -> ${thr48})" test "$thr48" -le "$thr1"

kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
