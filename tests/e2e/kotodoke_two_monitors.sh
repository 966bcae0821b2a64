#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Two monitors side by side (1280x800 and 1024x768) that the X server offers through Xinerama
# alone, as one screen to Qt: the window manager puts the full-screen message screen on the first
# monitor. A long message must still be read in full there: wrapped for that monitor, centred on
# it, nothing of it cut off at the monitor's edges, and the first monitor all black around it.
# The two-monitor desktop is an Xephyr server nested in the session's X server, with its own icewm.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_two_monitors
kotodoke=$(e2e_program kotodoke)

nested_x_start two-monitor +xinerama -extension RANDR -screen 1280x800+0+0 -screen 1024x768+1280+0
e2e_log "desktop $(screen_geometry), heads: $(xdpyinfo -ext XINERAMA 2>/dev/null | grep -c 'head #')"

nested_icewm_start "it"

message="今日は朝から会議があるので、七時半には家を出てください。傘を忘れずに、それから牛乳を買ってくること。帰りは八時ごろになります。"
mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" "07:30     $message\n"
today=$(date +%F)
e2e_fake_clock "$today 07:29:58"
e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the message screen is shown at 07:30" wait_for 15 has_mapped_window Kotodoke
screen=$(mapped_window_by_name Kotodoke)
sleep 1
e2e_check "it covers the first monitor ($(window_geometry "$screen"))" \
    test "$(window_geometry "$screen")" = "1280x800+0+0"

shot="$E2E_DIR/two-monitors.png"
xwd -root -silent | /usr/bin/convert xwd:- "png:$shot"
cp "$shot" "$E2E_ARTIFACTS/kotodoke-two-monitors.png" 2>/dev/null
# White pixels (the letters) in the outermost columns of the first monitor mean the message runs
# over its edges; none at all would mean it is not drawn.
white_in() { /usr/bin/convert "$shot" -crop "$1" +repage -colorspace Gray -threshold 50% -format '%[fx:mean]' info:; }
left=$(white_in 12x800+0+0)
right=$(white_in 12x800+1268+0)
inside=$(white_in 1256x800+12+0)
corners=$(white_in 40x40+0+0)$(white_in 40x40+1240+760)
e2e_log "white share: left edge $left, right edge $right, inside $inside, corners $corners"
e2e_check "the message is drawn" awk -v w="$inside" 'BEGIN { exit !(w > 0.001) }'
e2e_check "nothing of it reaches the monitor's left or right edge" \
    awk -v l="$left" -v r="$right" 'BEGIN { exit !(l == 0 && r == 0) }'
e2e_check "the monitor is black in its corners" test "$corners" = "00"

# Centred on the monitor: the letters' bounding box has its middle near x 640.
box=$(/usr/bin/convert "$shot" -crop 1280x800+0+0 +repage -colorspace Gray -threshold 50% -trim -format '%w %X' info:)
middle=$(awk -v b="$box" 'BEGIN { split(b, a, " "); sub(/^\+/, "", a[2]); print a[2] + a[1] / 2 }')
e2e_log "letters ${box% *} wide from x ${box#* }, middle $middle"
e2e_check "centred on the monitor (middle at $middle)" awk -v m="$middle" 'BEGIN { exit !(m > 600 && m < 680) }'

kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
