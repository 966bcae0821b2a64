# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers for the end-to-end tests. Source it from a test script that runs inside
# scripts/e2e-session (DISPLAY, PULSE_SERVER, XDG_CONFIG_HOME, E2E_* are set there).
#
# A test calls `e2e_begin NAME`, starts programs with `e2e_start VAR CMD...` (so they are ended
# when the test ends, however it ends), checks with `e2e_check`/`wait_for`, and ends with
# `e2e_pass`. A failing check takes a screenshot into $E2E_ARTIFACTS and exits 1.

set -uo pipefail

E2E_TEST=${E2E_TEST:-e2e}
E2E_PIDS=()
E2E_FAILS=0
E2E_CHECKS=0
E2E_FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1

e2e_log() { echo "[$E2E_TEST] $*" >&2; }

e2e_cleanup() {
    local p
    for p in "${E2E_PIDS[@]}"; do
        kill -TERM "$p" 2>/dev/null
    done
    for p in "${E2E_PIDS[@]}"; do
        local i=0
        while kill -0 "$p" 2>/dev/null && [ $i -lt 30 ]; do
            sleep 0.1
            i=$((i + 1))
        done
        kill -KILL "$p" 2>/dev/null
    done
}

e2e_begin() {
    E2E_TEST=$1
    trap e2e_cleanup EXIT
    if [ -z "${DISPLAY:-}" ] || [ -z "${E2E_DIR:-}" ]; then
        echo "$E2E_TEST: run me inside scripts/e2e-session" >&2
        exit 2
    fi
    E2E_DATA="$XDG_CONFIG_HOME/kanetoki"
    E2E_DAT="$E2E_DATA/Kanetoki.dat"
    E2E_INI="$E2E_DATA/Kanetoki.ini"
    e2e_log "display $DISPLAY, data in $E2E_DATA"
}

# The binary named NAME in the build's bin directory, or a failure naming what is missing.
e2e_program() {
    local p="${E2E_BIN:-}/$1"
    if [ ! -x "$p" ]; then
        e2e_log "FAIL: $p is not built"
        exit 1
    fi
    echo "$p"
}

# Runs CMD in the background with its output in $E2E_DIR/<VAR>.log; its pid goes into VAR and
# onto the list of processes ended with the test. The environment of the call applies, so
# `FAKETIME=... e2e_start ...` is not possible: use e2e_fake_clock before it.
e2e_start() {
    local var=$1
    shift
    "$@" >"$E2E_DIR/$var.log" 2>&1 &
    local pid=$!
    E2E_PIDS+=("$pid")
    printf -v "$var" '%s' "$pid"
    e2e_log "started $* (pid $pid)"
}

# Waits until the background process PID (started by this shell) has exited and sets E2E_RC to
# its exit status; 255 when it is still running after SECONDS. Not for a $(...) subshell: only
# the shell that started a process can collect its status.
e2e_wait_exit() {
    local pid=$1 seconds=${2:-10}
    E2E_RC=255
    wait_for "$seconds" e2e_gone "$pid" || return 1
    E2E_RC=0
    wait "$pid" 2>/dev/null || E2E_RC=$?
}
e2e_exited_ok() { e2e_wait_exit "$@" && [ "$E2E_RC" = 0 ]; }
e2e_gone() { ! kill -0 "$1" 2>/dev/null || [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = Z ]; }

# Polls COMMAND every 50 ms until it succeeds or SECONDS (fractions allowed) pass.
wait_for() {
    local seconds=$1
    shift
    local end
    end=$(awk -v s="$seconds" -v n="$(date +%s.%N)" 'BEGIN { printf "%.3f", n + s }')
    while ! "$@"; do
        if awk -v e="$end" -v n="$(date +%s.%N)" 'BEGIN { exit !(n > e) }'; then
            return 1
        fi
        sleep 0.05
    done
}

# e2e_check "what is checked" COMMAND...: a failed check is reported, screenshot taken, test fails
# at once (later checks would only repeat the fault).
e2e_check() {
    local what=$1
    shift
    E2E_CHECKS=$((E2E_CHECKS + 1))
    if "$@"; then
        e2e_log "ok: $what"
    else
        e2e_log "FAIL: $what"
        screenshot "fail-$E2E_TEST-$E2E_CHECKS"
        local f
        for f in "$E2E_DIR"/*.log; do
            [ -s "$f" ] || continue
            e2e_log "--- $(basename "$f")"
            tail -n 20 "$f" >&2
        done
        if [ -s "${E2E_SOUNDS_FILE:-}" ]; then
            e2e_log "--- sounds heard at the sink (real time; now $EPOCHREALTIME)"
            tail -n 20 "$E2E_SOUNDS_FILE" >&2
        fi
        exit 1
    fi
}

e2e_pass() {
    e2e_log "passed ($E2E_CHECKS checks)"
    exit 0
}

# nested_x_start WHAT XEPHYR-OPTIONS...: an Xephyr server nested in the session's X server, with
# the screens the options give; DISPLAY names it from then on. Checked as "the WHAT X server
# starts" and "it answers".
nested_x_start() {
    local what=$1
    shift
    if ! command -v Xephyr >/dev/null; then
        e2e_log "FAIL: Xephyr is missing (package xserver-xephyr; run scripts/install-deps)"
        exit 1
    fi
    Xephyr -displayfd 3 -wr "$@" -no-host-grab -nolisten tcp 3>"$E2E_DIR/display2" >"$E2E_DIR/xephyr.log" 2>&1 &
    E2E_PIDS+=("$!")
    e2e_check "the $what X server starts" wait_for 20 nested_x_ready
    export DISPLAY=":$(head -n1 "$E2E_DIR/display2")"
    e2e_check "it answers" wait_for 10 xwininfo -root
}
nested_x_ready() { grep -q '^[0-9]' "$E2E_DIR/display2" 2>/dev/null; }

# nested_icewm_start WHERE: icewm with its tray on the nested server, checked as "icewm runs on
# WHERE with its tray".
nested_icewm_start() {
    mkdir -p "$E2E_DIR/icewm2"
    printf 'ShowTaskBar=1\nTaskBarShowClock=0\nTaskBarEnableSystemTray=1\nTaskBarShowTray=1\n' >"$E2E_DIR/icewm2/preferences"
    ICEWM_PRIVCFG="$E2E_DIR/icewm2" e2e_start WM icewm
    e2e_check "icewm runs on $1 with its tray" wait_for 20 nested_tray_owned
}
nested_tray_owned() { xwininfo -root -tree 2>/dev/null | grep -q '"SystemTray"'; }

# --- windows

# open_yoteicho PROGRAM: starts Yoteicho (its pid in Y), waits for its window and focuses it; the
# window's id goes into WIN.
open_yoteicho() {
    e2e_start Y "$1"
    e2e_check "the Yoteicho window is shown" wait_for 15 has_mapped_window Yoteicho
    WIN=$(mapped_window_by_name Yoteicho)
    focus_window "$WIN"
}

# Ids (decimal, one a line) of the windows whose title is exactly NAME.
windows_by_name() { xdotool search --name "^$1\$" 2>/dev/null; }
# Ids of the windows whose WM_CLASS instance or class is CLASS (case-insensitive).
windows_by_class() {
    {
        xdotool search --classname "^$1\$" 2>/dev/null
        xdotool search --class "^$1\$" 2>/dev/null
    } | sort -un
}

is_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Gives the window the keyboard focus: activated through the window manager where it answers,
# focused directly where it does not.
focus_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# The first viewable window titled NAME, or nothing (status 1).
mapped_window_by_name() {
    local w
    for w in $(windows_by_name "$1"); do
        if is_mapped "$w"; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
has_mapped_window() { mapped_window_by_name "$1" >/dev/null; }
# How many viewable windows are titled NAME.
mapped_window_count() {
    local n=0 w
    for w in $(windows_by_name "$1"); do is_mapped "$w" && n=$((n + 1)); done
    echo $n
}
no_mapped_window() { ! mapped_window_by_name "$1" >/dev/null; }

# "WIDTHxHEIGHT+X+Y" of window ID, position absolute on the screen.
window_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { printf "%sx%s+%s+%s\n", w, h, x, y }'
}
screen_geometry() { xwininfo -root | awk '/^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { printf "%sx%s+0+0\n", w, h }'; }

# The parent of window ID (hex), or nothing for the root.
window_parent() { xwininfo -children -id "$1" 2>/dev/null | awk '/Parent window id:/ { print $4 }'; }
window_title() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p'; }

# Whether window ID has an ancestor (up to twelve levels up) for which TEST (a command given the
# ancestor's id) succeeds.
has_ancestor() {
    local p=$1 test=$2 depth=0
    while [ -n "$p" ] && [ "$p" != 0x0 ] && [ $depth -lt 12 ]; do
        p=$(window_parent "$p")
        # 0x0 above the root: xwininfo -id 0x0 would wait for a window to be clicked.
        [ -n "$p" ] && [ "$p" != 0x0 ] || break
        "$test" "$p" && return 0
        depth=$((depth + 1))
    done
    return 1
}
is_icewm_tray() { xwininfo -id "$1" 2>/dev/null | grep -q '"SystemTray"'; }
is_trayer_panel() { xprop -id "$1" WM_CLASS 2>/dev/null | grep -q '"trayer"'; }

# The id of a window of CLASS that sits inside icewm's tray ("SystemTray"), i.e. a docked icon.
tray_icon_window() {
    local w
    for w in $(windows_by_class "$1"); do
        if has_ancestor "$w" is_icewm_tray; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
# The id of a mapped window of CLASS docked in trayer's panel (the tray host of a desktop without
# icewm).
trayer_icon_window() {
    local w
    for w in $(windows_by_class "$1"); do
        is_mapped "$w" || continue
        if has_ancestor "$w" is_trayer_panel; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
tray_icon_docked() { tray_icon_window "$1" >/dev/null; }
tray_icon_gone() { ! tray_icon_window "$1" >/dev/null; }

# Clicks mouse BUTTON in the middle of window ID.
click_window() {
    local id=$1 button=${2:-1} geo w h
    geo=$(window_geometry "$id")
    w=${geo%%x*}
    h=${geo#*x}
    h=${h%%+*}
    xdotool mousemove --window "$id" $((w / 2)) $((h / 2)) click "$button"
}

# Replaces the text of the focused line edit with TEXT. ASCII is typed key by key. Other text is
# pasted from the clipboard: xdotool types a character the keyboard has no key for by remapping a
# spare keycode, and a busy program can read the key before the new mapping and get another
# character, which made the typed Japanese come out wrong under load.
type_into_field() {
    xdotool key --delay 60 ctrl+a
    if LC_ALL=C grep -q '^[ -~]*$' <<<"$1"; then
        xdotool type --delay 80 "$1"
        return
    fi
    printf '%s' "$1" | xclip -selection clipboard -in
    sleep 0.2
    xdotool key --delay 60 ctrl+v
    sleep 0.2
}

# Asks the window manager to close window ID, as its close button does (WM_DELETE_WINDOW).
close_window() {
    if command -v wmctrl >/dev/null; then
        wmctrl -i -c "$(printf '0x%x' "$1")"
    else
        xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
    fi
}

# Clicks mouse BUTTON at X,Y inside window ID.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"; }

# Saves a PNG of the whole screen to $E2E_ARTIFACTS/NAME.png (for looking at a failure).
screenshot() {
    local out="${E2E_ARTIFACTS:-$E2E_DIR}/$1.png"
    if command -v xwd >/dev/null && [ -x /usr/bin/convert ]; then
        xwd -root -silent 2>/dev/null | /usr/bin/convert xwd:- "png:$out" 2>/dev/null && e2e_log "screenshot $out"
    fi
}

# --- sound

# Records what the null sink plays (raw s16le, 44100 Hz, stereo) to FILE; pid in E2E_REC_PID.
sink_record_start() {
    parec -d "${E2E_SINK:-e2e_sink}.monitor" --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=20 >"$1" 2>>"$E2E_DIR/parec.log" &
    E2E_REC_PID=$!
    E2E_PIDS+=("$E2E_REC_PID")
    # parec connects in a few ms; the stream is running once the server lists it.
    wait_for 5 sink_recording || e2e_log "parec did not connect"
}
sink_recording() { pactl list short source-outputs 2>/dev/null | grep -q .; }
sink_record_stop() {
    kill -TERM "$E2E_REC_PID" 2>/dev/null
    wait "$E2E_REC_PID" 2>/dev/null
    return 0
}

# RMS amplitude (0..1) of a raw recording; 0 for an empty one.
sound_rms() {
    if [ ! -s "$1" ]; then
        echo 0
        return
    fi
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 | awk '/^RMS +amplitude:/ { print $3 }'
}
# Non-silent: RMS above MIN (default 0.003, far above the null sink's digital silence of 0).
sound_reached() {
    local rms
    rms=$(sound_rms "$1")
    e2e_log "recorded $(stat -c %s "$1" 2>/dev/null || echo 0) bytes, RMS $rms"
    awk -v r="$rms" -v m="${2:-0.003}" 'BEGIN { exit !(r > m) }'
}
# Whether the recording REC, still being written, has reached non-silent sound so far.
sound_heard() { cp "$1" "$E2E_DIR/sofar.raw" && sound_reached "$E2E_DIR/sofar.raw"; }
# Seconds of sound above the silence threshold in a raw recording.
sound_seconds() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse stat 2>&1 |
        awk '/^Length \(seconds\):/ { print $3 }'
}

# Seconds of silence before the first sound in a raw recording.
sound_lead_seconds() {
    local total rest
    total=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n stat 2>&1 | awk '/^Length \(seconds\):/ { print $3 }')
    rest=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$1" -n silence 1 0.005 0.5% stat 2>&1 |
        awk '/^Length \(seconds\):/ { print $3 }')
    awk -v t="${total:-0}" -v r="${rest:-0}" 'BEGIN { printf "%.3f", t - r }'
}

# Real time (epoch seconds) of the first non-silent frame the sink plays from now on, into
# E2E_ONSET_FILE; start with sound_onset_start, read with sound_onset (empty if none came).
sound_onset_start() {
    E2E_ONSET_FILE="$E2E_DIR/onset.$RANDOM"
    parec -d "${E2E_SINK:-e2e_sink}.monitor" --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=5 2>>"$E2E_DIR/parec.log" | "$E2E_XWATCH" onset "${1:-30}" >"$E2E_ONSET_FILE" &
    E2E_PIDS+=("$!")
    wait_for 5 sink_recording || e2e_log "parec did not connect"
}
sound_onset() { head -n1 "$E2E_ONSET_FILE" 2>/dev/null; }

# Every start and end of sound the sink plays from now on, as lines "on TIME" / "off TIME" (real
# epoch seconds) in E2E_SOUNDS_FILE. Start the recorder seconds before the moment measured: a new
# record stream reports its first samples late.
sound_events_start() {
    E2E_SOUNDS_FILE="$E2E_DIR/sounds.$RANDOM"
    parec -d "${E2E_SINK:-e2e_sink}.monitor" --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=5 2>>"$E2E_DIR/parec.log" | "$E2E_XWATCH" sounds "${1:-60}" >"$E2E_SOUNDS_FILE" &
    E2E_PIDS+=("$!")
    wait_for 5 sink_recording || e2e_log "parec did not connect"
}
# The first "on" at or after real time T: its time, or nothing.
sound_on_after() { awk -v t="$1" '$1 == "on" && $2 >= t { print $2; exit }' "$E2E_SOUNDS_FILE"; }
# Succeeds when sound was heard at any moment in the real times FROM..TO.
sound_between() {
    awk -v a="$1" -v b="$2" '$1 == "on" { on = $2; next }
        $1 == "off" { if (on != "" && on <= b && $2 >= a) hit = 1; on = "" }
        END { if (on != "" && on <= b) hit = 1; exit !hit }' "$E2E_SOUNDS_FILE"
}
no_sound_between() { ! sound_between "$@"; }
has_sound_onset() { [ -n "$(sound_onset)" ]; }

# --- faked clock

# Makes programs started after this see the wall clock at "YYYY-MM-DD HH:MM:SS" (local time) now,
# running on at normal speed. A relative offset is used rather than libfaketime's "@" start time,
# so every process started later agrees on the same faked time (each "@" process would start
# again at the given time). Monotonic clocks stay real, so timers keep their real lengths.
# Sets E2E_CLOCK_OFFSET (faked minus real, whole seconds). Undo with e2e_real_clock.
e2e_fake_clock() {
    local target now
    target=$(date -d "$1" +%s) || return 1
    # Start on a real second boundary, so faked seconds turn when real ones do.
    now=$(date +%s.%N)
    sleep "$(awk -v n="$now" 'BEGIN { printf "%.3f", 1.001 - (n - int(n)) }')"
    now=$(date +%s)
    E2E_CLOCK_OFFSET=$((target - now))
    export LD_PRELOAD="$E2E_FAKETIME_LIB"
    export FAKETIME="$(printf '%+d' "$E2E_CLOCK_OFFSET")"
    export FAKETIME_DONT_FAKE_MONOTONIC=1
    e2e_log "faked clock: $1 now (offset ${FAKETIME}s)"
}
e2e_real_clock() { unset LD_PRELOAD FAKETIME FAKETIME_DONT_FAKE_MONOTONIC; }
# The faked wall clock now (epoch seconds, to the millisecond), after e2e_fake_clock.
faked_now() { awk -v n="$(date +%s.%N)" -v o="$E2E_CLOCK_OFFSET" 'BEGIN { printf "%.3f", n + o }'; }
# Sleeps until the real time EPOCH (seconds, fractions allowed); at once when it has passed.
sleep_until() { sleep "$(awk -v t="$1" -v n="$(date +%s.%N)" 'BEGIN { d = t - n; printf "%.3f", (d > 0 ? d : 0) }')"; }

# --- what a program said

# The texts Kotodoke logged as spoken, one a line in the order spoken, the warm-up text left out.
# It logs them when started with QT_LOGGING_RULES="kanetoki.speech.debug=true"; LOG is its output
# ($E2E_DIR/K.log unless told).
spoken_texts() { grep 'speaking: ' "${1:-$E2E_DIR/K.log}" | sed 's/^.*speaking: //; s/ reading: .*$//' | grep -v '^、$'; }
# Whether every text Kotodoke began to speak has been heard out (or cut), from its speech log.
speech_done() {
    test "$(grep -c 'speaking: ' "${1:-$E2E_DIR/K.log}")" = "$(grep -c 'spoken: ' "${1:-$E2E_DIR/K.log}")"
}

# --- what a program showed

# The logging rules and message pattern that make Kotodoke log each text it speaks and each
# message its screen has drawn, stamped with its own (faked) wall clock: "E2E_LOG_ENV[@]" before
# the program in e2e_start or env.
E2E_LOG_ENV=(QT_LOGGING_RULES="kanetoki.speech.debug=true;kanetoki.screen.debug=true"
    QT_MESSAGE_PATTERN="%{if-category}%{time yyyy-MM-dd HH:mm:ss.zzz} %{category}: %{endif}%{message}")
# The messages the screen drew, one a line, in order. One screen can show several in turn, with
# no unmapping between them, so the drawings are what counts, not the window's maps.
shown_texts() { grep 'kanetoki.screen: showing: ' "${1:-$E2E_DIR/K.log}" | sed 's/^.*showing: //'; }
shown_count() { shown_texts "$@" | wc -l | tr -d ' '; }
# The wall-clock time (epoch seconds, to the millisecond, as the program saw it) at which the
# screen drew its Nth message.
shown_at() {
    local stamp
    stamp=$(grep 'kanetoki.screen: showing: ' "${2:-$E2E_DIR/K.log}" | sed -n "$1p" | cut -c1-23)
    [ -n "$stamp" ] && date -d "$stamp" +%s.%3N
}

# --- files

# The bytes of FILE as hex, for comparing with an expected text in CP932 and CR LF.
file_hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
# TEXT (UTF-8, "\n" for line ends) in CP932 with CR LF, as hex.
cp932_crlf_hex() { printf '%b' "$1" | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n'; }
# Contents of FILE decoded from CP932, CR removed.
cp932_text() { iconv -f CP932 -t UTF-8 "$1" | tr -d '\r'; }

# --- the programs' files

# The alarm file Kotodoke and Yoteicho write when there is none: one line, 50 bytes.
E2E_DEFAULT_DAT_HEX=$(cp932_crlf_hex '12:00     あっ！、１２時やで、ごはんにしようかー\n')
# The settings file Kotodoke writes when there is none: nine lines.
E2E_DEFAULT_INI_HEX=$(cp932_crlf_hex '// コトドケ・ホシドケイ初期設定ファイル //\n\n[Sound Effect]\nEffect=ON\nSound=C:\\WINDOWS\\Profiles\\owner01\\My Documents\\gift7.wav\n\nTimeSignal=ON\nTimeSignalRepeat=ON\nTimeSignalSound=c:\\windows\\media\\chimes.wav\n')

# Writes TEXT (UTF-8, "\n" line ends) to FILE in CP932 with CR LF.
write_cp932() { printf '%b' "$2" | sed 's/$/\r/' | iconv -f UTF-8 -t CP932 >"$1"; }

# A listing of DIR that changes when any file in it is left created or removed, written or
# touched. The directory's own time is left out: a lock probe that comes and goes (Qt's
# QLockFile checks a lock it thinks stale under a ".rmlock") touches no file.
dir_state() { (cd "$1" 2>/dev/null && find . -mindepth 1 -printf '%p %s %T@ %m\n' | sort && cat ./* 2>/dev/null | md5sum); }
# Succeeds when DIR's state is still BEFORE; otherwise shows what changed.
dir_unchanged() {
    local now
    now=$(dir_state "$1")
    [ "$now" = "$2" ] && return 0
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$now") | sed 's/^/    /' >&2
    return 1
}

# A mapped pop-up (menu) of CLASS: an override-redirect window straight on the root.
mapped_popup_menu() {
    local w root
    root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
    for w in $(windows_by_class "$1"); do
        if is_mapped "$w" && xwininfo -id "$w" | grep -q 'Override Redirect State: yes' &&
            [ "$(window_parent "$w")" = "$root" ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
has_popup_menu() { mapped_popup_menu "$1" >/dev/null; }
no_popup_menu() { ! mapped_popup_menu "$1" >/dev/null; }

# --- a session bus and a StatusNotifierItem host

# Starts a session bus of the test's own (the session offers none) that can start the services
# installed on the machine (xfconfd for xfce4-panel), and exports DBUS_SESSION_BUS_ADDRESS.
e2e_session_bus() {
    cat >"$E2E_DIR/bus.conf" <<EOC
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$E2E_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <standard_session_servicedirs/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOC
    e2e_start BUS dbus-daemon --config-file="$E2E_DIR/bus.conf" --nofork --nopidfile --print-address=3 \
        3>"$E2E_DIR/bus.address"
    wait_for 10 test -s "$E2E_DIR/bus.address" || return 1
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_DIR/bus.address")
}

# Writes an xfce4-panel configuration: one panel along the bottom edge holding only the
# notification area, which is an XEmbed tray and a StatusNotifierItem host (with its watcher) at once.
xfce_panel_config() {
    local dir="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    mkdir -p "$dir"
    cat >"$dir/xfce4-panel.xml" <<'EOC'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=640;y=780"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
EOC
}

# The items the StatusNotifierWatcher on the session bus knows, one a line.
sni_items() {
    dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | tr ' ' '\n' | grep StatusNotifierItem
}
# Whether the watcher knows an item of process PID.
sni_item_of() { sni_items | grep -q "StatusNotifierItem-$1-"; }
# The mapped window of xfce4-panel's panel (not its pop-ups).
xfce_panel_window() {
    local w
    for w in $(windows_by_class xfce4-panel); do
        if is_mapped "$w" && ! xwininfo -id "$w" | grep -q 'Override Redirect State: yes'; then
            echo "$w"
            return 0
        fi
    done
    return 1
}

# The mapped override-redirect windows straight on the root (pop-up menus, tips), one id a line,
# whoever made them: a GTK menu has no WM_CLASS to find it by.
mapped_popups() {
    local w
    for w in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && echo "$w"
    done
}
# A pop-up on the screen now that was not in the list BEFORE (from mapped_popups); GTK's own
# small helpers off the screen's edge do not count.
new_popup() {
    local w geo
    for w in $(comm -13 <(printf '%s\n' "$1" | sort) <(mapped_popups | sort)); do
        geo=$(window_geometry "$w")
        case "$geo" in *+-*) continue ;; esac
        [ "${geo%%x*}" -gt 16 ] && echo "$w" && return 0
    done
    return 1
}
has_new_popup() { [ -n "$(new_popup "$1")" ]; }
