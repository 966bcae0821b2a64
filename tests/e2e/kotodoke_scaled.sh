#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The message screen on a high-density screen, at the scale factors desktops offer (whole and
# fractional): black to the very last row and column of the screen, so nothing of the desktop
# shows through at an edge, with the message drawn larger as the scale grows and centred.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_scaled
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ、朝だよ\n'
today=$(date +%F)
read -r width height < <(screen_geometry | awk -F'[x+]' '{ print $1, $2 }')

previous=0
for factor in 1 1.25 1.5 1.75 2; do
    # Started inside the alarm's minute, Kotodoke shows it at its first tick.
    e2e_fake_clock "$today 07:30:05"
    QT_SCREEN_SCALE_FACTORS=$factor e2e_start K "$kotodoke"
    e2e_real_clock
    e2e_check "scale $factor: the message screen is shown" wait_for 15 has_mapped_window Kotodoke
    screen=$(mapped_window_by_name Kotodoke)
    sleep 0.7
    e2e_check "scale $factor: it covers the whole screen ($(window_geometry "$screen"))" \
        test "$(window_geometry "$screen")" = "$(screen_geometry)"

    shot="$E2E_DIR/scaled-$factor.png"
    xwd -root -silent | /usr/bin/convert xwd:- "png:$shot"
    white_in() { /usr/bin/convert "$shot" -crop "$1" +repage -colorspace Gray -threshold 50% -format '%[fx:mean]' info:; }
    edges="$(white_in "1x$height+0+0") $(white_in "1x$height+$((width - 1))+0") $(white_in "${width}x1+0+0") $(white_in "${width}x1+0+$((height - 1))")"
    e2e_log "scale $factor: white share of the left, right, top and bottom edge: $edges"
    if [ "$edges" != "0 0 0 0" ]; then
        cp "$shot" "$E2E_ARTIFACTS/kotodoke-scaled-$factor.png" 2>/dev/null
    fi
    e2e_check "scale $factor: every edge of the screen is black" test "$edges" = "0 0 0 0"

    read -r w middle < <(/usr/bin/convert "$shot" -colorspace Gray -threshold 50% -trim -format '%w %X' info: |
        awk '{ x = $2; sub(/^\+/, "", x); print $1, x + $1 / 2 }')
    e2e_log "scale $factor: letters $w px wide, middle at x $middle"
    e2e_check "scale $factor: the message is centred" \
        awk -v m="$middle" -v w="$width" 'BEGIN { exit !(m > w / 2 - 20 && m < w / 2 + 20) }'
    e2e_check "scale $factor: the letters grow with the scale ($w px, $previous px before)" \
        awk -v a="$w" -v b="$previous" 'BEGIN { exit !(a > b) }'
    previous=$w

    kill -TERM "$K"
    e2e_wait_exit "$K" 10
    e2e_check "scale $factor: SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
done
e2e_pass
