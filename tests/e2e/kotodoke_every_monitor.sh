#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Two monitors as two X screens of one Xephyr server (Qt gives each its QScreen): at the alarm's
# minute both are covered, black with the message, the second at its own size; one key on the
# main screen puts both away. Kotodoke speaks the alarm once, not once a monitor. A monitor set to
# another size while the message shows is covered at its new size.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_every_monitor
kotodoke=$(e2e_program kotodoke)

nested_x_start two-screen -screen 1280x800 -screen 1024x768
d=$DISPLAY
export DISPLAY="$d.0"
e2e_check "it has two screens" test "$(xdpyinfo | sed -n 's/^number of screens: *//p')" = 2

nested_icewm_start "the first screen"

# The id of the mapped window titled Kotodoke on screen N of the nested server.
screen_window() {
    local id
    for id in $(xwininfo -display "$d.$1" -root -tree 2>/dev/null | awk '/"Kotodoke"/ { print $1 }'); do
        if xwininfo -display "$d.$1" -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
covered() { screen_window 0 >/dev/null && screen_window 1 >/dev/null; }
none_covered() { ! screen_window 0 >/dev/null && ! screen_window 1 >/dev/null; }
geometry_on() { xwininfo -display "$d.$1" -id "$(screen_window "$1")" | awk '/-geometry/ { print $2 }'; }

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
e2e_fake_clock "$(date +%F) 07:29:57"
QT_LOGGING_RULES="kanetoki.speech.debug=true" e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "both monitors are covered at 07:30" wait_for 15 covered
e2e_check "the first at its size ($(geometry_on 0))" test "$(geometry_on 0)" = "1280x800+0+0"
e2e_check "the second at its own ($(geometry_on 1))" test "$(geometry_on 1)" = "1024x768+0+0"

shot="$E2E_DIR/second.png"
xwd -display "$d.1" -root -silent | /usr/bin/convert xwd:- "png:$shot"
cp "$shot" "$E2E_ARTIFACTS/kotodoke-every-monitor.png" 2>/dev/null
white_in() { /usr/bin/convert "$shot" -crop "$1" +repage -colorspace Gray -threshold 50% -format '%[fx:mean]' info:; }
e2e_check "the second shows the message in its middle" \
    awk -v w="$(white_in 400x200+312+284)" 'BEGIN { exit !(w > 0.001) }'
e2e_check "and is black in its corners" test "$(white_in 40x40+0+0)$(white_in 40x40+984+0)" = "00"
e2e_check "the alarm is spoken once" wait_for 10 eval '[ "$(grep -c "speaking: 起きろ " "$E2E_DIR/K.log")" = 1 ]'

# The first monitor set to another size while the message shows (as a monitor swapped for a smaller
# one is): covered at its new size, the second still at its own. (Qt follows a change of size of
# the first X screen only.)
xrandr -display "$d.0" -s 1024x768 >>"$E2E_DIR/xrandr.log" 2>&1
e2e_check "the first monitor is now 1024x768" eval 'xwininfo -display "$d.0" -root | grep -q "Width: 1024"'
e2e_check "and covered at that size" wait_for 10 eval '[ "$(geometry_on 0)" = "1024x768+0+0" ]'
e2e_check "the second still covered ($(geometry_on 1))" test "$(geometry_on 1)" = "1024x768+0+0"

focus_window "$(screen_window 0)"
xdotool key Escape
e2e_check "one key puts both away" wait_for 5 none_covered
sleep 1
e2e_check "still spoken once" test "$(grep -c "speaking: 起きろ " "$E2E_DIR/K.log")" = 1
e2e_check "Kotodoke keeps running" kill -0 "$K"
e2e_pass
