#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# One X screen shown on two monitors that RandR names (`xrandr --setmonitor`, as a dual-head
# desktop has them, and as Qt gives each a QScreen of its own): at the alarm's minute each monitor
# has a cover of its own at its own size, the message centred on each, nothing drawn across the
# seam, the strip of the X screen below the shorter monitor left alone. One click puts both away.
# Run under xfwm4, which would make a full-screen window span the X screen, and under icewm.
. "$(dirname "$0")/lib.sh"
e2e_begin "kotodoke_randr_monitors_${E2E_WM:-icewm}"
kotodoke=$(e2e_program kotodoke)

# The session's 1280x800 screen as a 768x800 monitor and a 512x600 one to its right.
xrandr --setmonitor E2E-LEFT 768/203x800/212+0+0 screen >>"$E2E_DIR/xrandr.log" 2>&1
xrandr --setmonitor E2E-RIGHT 512/135x600/159+768+0 none >>"$E2E_DIR/xrandr.log" 2>&1
e2e_log "$(xrandr --listmonitors | tr '\n' ' ')"
e2e_check "the X screen has two monitors" test "$(xrandr --listmonitors | sed -n 's/^Monitors: //p')" = 2

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
e2e_fake_clock "$(date +%F) 07:29:58"
e2e_start K "$kotodoke"
e2e_real_clock

covers() { windows_by_name Kotodoke | while read -r w; do is_mapped "$w" && window_geometry "$w"; done | sort; }
both_covered() { [ "$(covers | tr '\n' ' ')" = "512x600+768+0 768x800+0+0 " ]; }
e2e_check "the message screen comes at 07:30" wait_for 15 has_mapped_window Kotodoke
wait_for 5 both_covered
e2e_check "each monitor is covered at its own size ($(covers | tr '\n' ' '))" both_covered
sleep 1
e2e_check "and stays so a moment later ($(covers | tr '\n' ' '))" both_covered

shot="$E2E_DIR/randr-monitors.png"
xwd -root -silent | /usr/bin/convert xwd:- "png:$shot"
cp "$shot" "$E2E_ARTIFACTS/kotodoke-randr-monitors-${E2E_WM:-icewm}.png" 2>/dev/null
white_in() { /usr/bin/convert "$shot" -crop "$1" +repage -colorspace Gray -threshold 50% -format '%[fx:mean]' info:; }
# The middle of the letters (the white pixels' bounding box) in a part of the picture.
middle_of() {
    /usr/bin/convert "$shot" -crop "$1" +repage -colorspace Gray -threshold 50% -trim -format '%w %h %X %Y' info: |
        awk '{ sub(/^\+/, "", $3); sub(/^\+/, "", $4); printf "%d %d\n", $3 + $1 / 2, $4 + $2 / 2 }'
}
# Above the snooze controls at each monitor's foot.
left=$(middle_of 760x700+0+0)
right=$(middle_of 504x500+772+0)
e2e_log "letters' middle: left monitor $left, right monitor $right (of its crop at x 772)"
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d > -40 && d < 40) }'; }
e2e_check "centred on the left monitor ($left)" eval 'near "${left% *}" 384 && near "${left#* }" 400'
e2e_check "centred on the right monitor ($right)" eval 'near "${right% *}" 252 && near "${right#* }" 300'
e2e_check "nothing drawn across the seam" test "$(white_in 16x600+760+0)$(white_in 8x200+760+600)" = 00
e2e_check "the monitors are black in their corners" \
    test "$(white_in 30x30+0+0)$(white_in 30x30+738+770)$(white_in 30x30+1250+0)$(white_in 30x30+772+570)" = "0000"
# Below the shorter monitor the white root shows: no cover reaches there.
e2e_check "the strip outside both monitors is not covered" \
    awk -v w="$(white_in 500x180+776+610)" 'BEGIN { exit !(w > 0.99) }'

# A window made full screen and active during the minute (which xfwm4, not knowing the monitors,
# spreads over both) comes up under the covers.
e2e_start OTHER xlogo -geometry 300x200+100+100
e2e_check "another window comes up during the minute" wait_for 10 has_mapped_window xlogo
other=$(mapped_window_by_name xlogo)
wmctrl -i -r "$(printf '0x%x' "$other")" -b add,fullscreen
wmctrl -i -a "$(printf '0x%x' "$other")"
e2e_check "it goes full screen" wait_for 5 sh -c "xprop -id $other _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN"
sleep 1.5
xwd -root -silent | /usr/bin/convert xwd:- "png:$shot"
cp "$shot" "$E2E_ARTIFACTS/kotodoke-randr-monitors-over-${E2E_WM:-icewm}.png" 2>/dev/null
e2e_check "both monitors still show black, not the white full-screen window" \
    test "$(white_in 30x30+100+100)$(white_in 30x30+1000+100)" = "00"

click_at "$(mapped_window_by_name Kotodoke)" 30 30 1
e2e_check "one click puts both away" wait_for 5 no_mapped_window Kotodoke
e2e_check "Kotodoke keeps running" kill -0 "$K"
e2e_pass
