# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the soak, load and fault tests, on top of tests/e2e/lib.sh (source that first).

# Counts the sound streams the programs open on the session's sound server. Each "new" event is
# written to FILE as "<real epoch seconds> <index>". One stream may carry several texts, so this
# shows the output was opened, not how many texts were said: count those with soak_spoken_heard.
soak_streams_start() {
    local file=$1
    : >"$file"
    (
        pactl subscribe 2>/dev/null | while IFS= read -r line; do
            case "$line" in
            *"'new' on sink-input #"*) printf '%s %s\n' "$EPOCHREALTIME" "${line##*#}" >>"$file" ;;
            esac
        done
    ) &
    E2E_PIDS+=("$!")
    # pactl subscribe connects in a few ms; give it a moment before anything speaks.
    sleep 0.3
}
soak_stream_count() { wc -l <"$1" | tr -d ' '; }

# What users get from the speech: the texts Kotodoke says it speaks (its speech log, started with
# QT_LOGGING_RULES="kanetoki.speech.debug=true"; the warm-up pause left out), each of them heard at
# the sink. Start the recorder with sound_events_start before the first text.
soak_spoken_count() { spoken_texts "${1:-$E2E_DIR/K.log}" | wc -l | tr -d ' '; }

# Waits up to SECONDS until the log shows N texts spoken, noting the real time each first showed.
# A text is logged as its speaking begins, so its sound must reach the sink between that moment
# and the moment the next one showed (the last: within 6 s after). Fails when fewer than N come,
# or when one of them was logged but never heard, and logs which. Texts logged before this call
# and not checked by an earlier one count from SOAK_SINCE (the real time the clock was last
# stepped, or 0): a slow voice may not have been heard yet when the call comes.
soak_spoken_heard() {
    local n=$1 seconds=$2 end count seen at i
    local -a times=()
    end=$(awk -v s="$seconds" -v t="$EPOCHREALTIME" 'BEGIN { printf "%.3f", t + s }')
    seen=${SOAK_HEARD:-0}
    count=$(soak_spoken_count)
    while [ "$seen" -lt "$count" ] && [ "$seen" -lt "$n" ]; do
        times+=("${SOAK_SINCE:-0}")
        seen=$((seen + 1))
    done
    while :; do
        at=$EPOCHREALTIME
        count=$(soak_spoken_count)
        while [ "$seen" -lt "$count" ] && [ "$seen" -lt "$n" ]; do
            times+=("$at")
            seen=$((seen + 1))
        done
        [ "$count" -ge "$n" ] && break
        if awk -v e="$end" -v t="$EPOCHREALTIME" 'BEGIN { exit !(t > e) }'; then
            e2e_log "$count texts logged, not $n"
            return 1
        fi
        sleep 0.05
    done
    for ((i = 0; i < ${#times[@]}; i++)); do
        if ((i + 1 < ${#times[@]})) && awk -v a="${times[i]}" -v b="${times[i + 1]}" 'BEGIN { exit !(b > a) }'; then
            sound_between "${times[i]}" "${times[i + 1]}" && continue
        else
            wait_for 6 sound_between "${times[i]}" 99999999999 && continue
        fi
        e2e_log "text $((n - ${#times[@]} + i + 1)) ($(spoken_texts | sed -n "$((n - ${#times[@]} + i + 1))p")) logged but not heard"
        return 1
    done
    SOAK_HEARD=$n
}

# Succeeds when the sink has been silent for the last SECONDS (a text just logged has been heard
# out): the last sound event is an end, that long ago.
soak_quiet_for() {
    awk -v d="$1" -v t="$EPOCHREALTIME" '{ w = $1; at = $2 } END { exit !(NR == 0 || (w == "off" && t - at >= d)) }' \
        "$E2E_SOUNDS_FILE"
}

# Times (real epoch seconds, one a line) at which a window titled TITLE is mapped, into FILE.
soak_maps_start() {
    "$E2E_XWATCH" maps "$1" "${3:-900}" >"$2" &
    E2E_PIDS+=("$!")
    wait_for 5 grep -q ready "$2"
}
soak_map_count() { grep -vc ready "$1"; }

# "RSS_KB FDS THREADS ANON_KB FILE_KB" of process PID. ANON is the process's own memory (heap,
# stacks), where a leak shows; FILE is the pages of mapped files it has touched (the dictionary,
# fonts, libraries), which the kernel can drop and read again.
soak_proc_figures() {
    local rss anon file fds threads
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
    anon=$(awk '/^RssAnon:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
    file=$(awk '/^RssFile:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
    fds=$(ls "/proc/$1/fd" 2>/dev/null | wc -l)
    threads=$(ls "/proc/$1/task" 2>/dev/null | wc -l)
    echo "${rss:-0} $fds $threads ${anon:-0} ${file:-0}"
}

# Real epoch seconds (to 10 ms) at which process PID was started. The boot time is taken from the
# uptime rather than /proc/stat's btime, which is whole seconds.
soak_proc_start_time() {
    local ticks up now hz
    ticks=$(awk '{ print $22 }' "/proc/$1/stat")
    now=$EPOCHREALTIME
    up=$(awk '{ print $1 }' /proc/uptime)
    hz=$(getconf CLK_TCK)
    awk -v t="$ticks" -v u="$up" -v n="$now" -v h="$hz" 'BEGIN { printf "%.3f", n - u + t / h }'
}

# Number of lines of FILE (real times in its first field) between real times FROM and TO.
soak_count_between() { awk -v a="$2" -v b="$3" '$1 >= a && $1 < b' "$1" | wc -l | tr -d ' '; }

# Writes a one-alarm-per-line file to FILE in CP932, CR LF, from "HH:MM message" lines on stdin.
soak_write_alarms() {
    awk '{ t = $1; $1 = ""; sub(/^ /, ""); printf "%s     %s\r\n", t, $0 }' | iconv -f UTF-8 -t CP932 >"$1"
}

# The session's own servers: children of scripts/e2e-session, which runs this test under
# timeout(1). Pid of the one named NAME (Xvfb, icewm, pulseaudio), or nothing.
soak_session_pid() {
    local session
    session=$(ps -o ppid= -p "$(ps -o ppid= -p $$ | tr -d ' ')" | tr -d ' ')
    pgrep -P "$session" -x "$1" | head -n1
}

# Starts a sound server like the session's, on the same socket, with the same null sink.
soak_pulse_start() {
    (
        export XDG_CONFIG_HOME="$E2E_DIR/pulse"
        unset DISPLAY
        exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --use-pid-file=no \
            --realtime=no --high-priority=no --log-target=stderr --log-level=error \
            --load="module-native-protocol-unix socket=${PULSE_SERVER#unix:} auth-anonymous=1" \
            --load="module-null-sink sink_name=$E2E_SINK rate=44100 channels=2" \
            --load="module-always-sink"
    ) >>"$E2E_DIR/pulseaudio-again.log" 2>&1 &
    SOAK_PULSE_PID=$!
    E2E_PIDS+=("$SOAK_PULSE_PID")
    wait_for 20 pactl info >/dev/null 2>&1 && pactl set-default-sink "$E2E_SINK" >/dev/null 2>&1
}

# Starts icewm again the way the session does.
soak_icewm_start() {
    ICEWM_PRIVCFG="$E2E_DIR/icewm" HOME="$E2E_DIR/home" icewm >>"$E2E_DIR/icewm-again.log" 2>&1 &
    SOAK_WM_PID=$!
    E2E_PIDS+=("$SOAK_WM_PID")
    wait_for 20 "$E2E_XWATCH" owner _NET_SYSTEM_TRAY_S0 >/dev/null 2>&1
}
soak_tray_owned() { "$E2E_XWATCH" owner _NET_SYSTEM_TRAY_S0 >/dev/null 2>&1; }

# A faked wall clock that can be set while the programs run: libfaketime reads its offset from a
# file at every call (FAKETIME_NO_CACHE), so writing the file steps the clock of every process
# started with soak_clock_env. Monotonic clocks stay real, so timers keep their real lengths.
soak_clock_env() {
    SOAK_CLOCK_FILE="$E2E_DIR/faketime.rc"
    echo "+0" >"$SOAK_CLOCK_FILE"
    SOAK_CLOCK_ENV=(LD_PRELOAD="$E2E_FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$SOAK_CLOCK_FILE"
        FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1)
}
# Steps the faked clock to "YYYY-MM-DD HH:MM:SS" (local time) now.
soak_clock_set() {
    local target
    target=$(date -d "$1" +%s) || return 1
    printf '%+d\n' "$((target - $(date +%s)))" >"$SOAK_CLOCK_FILE.new" && mv "$SOAK_CLOCK_FILE.new" "$SOAK_CLOCK_FILE"
    e2e_log "clock set to $1"
}
