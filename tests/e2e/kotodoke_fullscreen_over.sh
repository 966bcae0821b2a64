#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The message screen stays above every window while it shows, one that goes full screen during the
# alarm's minute and takes the focus included (a video, a game, a presentation started at 07:30).
# Run under icewm and under xfwm4, whose full-screen layer is above the "above" one.
. "$(dirname "$0")/lib.sh"
e2e_begin "kotodoke_fullscreen_over_${E2E_WM:-icewm}"
kotodoke=$(e2e_program kotodoke)

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
today=$(date +%F)
e2e_fake_clock "$today 07:29:58"
e2e_start K "$kotodoke"
e2e_real_clock

e2e_check "the message screen comes at 07:30" wait_for 15 has_mapped_window Kotodoke
screen=$(mapped_window_by_name Kotodoke)
sleep 0.5

# The other program: mapped after the screen, then full screen and active.
e2e_start OTHER xlogo -geometry 400x300+100+100
e2e_check "another window comes up during the minute" wait_for 10 has_mapped_window xlogo
other=$(mapped_window_by_name xlogo)
wmctrl -i -r "$(printf '0x%x' "$other")" -b add,fullscreen
wmctrl -i -a "$(printf '0x%x' "$other")"
e2e_check "it goes full screen" wait_for 5 sh -c "xprop -id $other _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN"
sleep 1

# What the window manager stacks last is on top; the picture shows it too: xlogo's window is
# white, the message screen black.
top_client() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //'; }
ours_on_top() { [ "$(printf '%d' "$(top_client)")" = "$screen" ]; }
e2e_check "the message screen is stacked above the full-screen window" wait_for 3 ours_on_top
shot="$E2E_DIR/over.png"
xwd -root -silent | /usr/bin/convert xwd:- "png:$shot"
cp "$shot" "$E2E_ARTIFACTS/kotodoke-fullscreen-over-${E2E_WM:-icewm}.png" 2>/dev/null
pixel() { /usr/bin/convert "$shot" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
corners="$(pixel 5 5) $(pixel 1274 794) $(pixel 150 150)"
e2e_check "the screen shows black, not the full-screen window (pixels $corners)" test "$corners" = "0,0,0 0,0,0 0,0,0"
# xfwm4 keeps no above state on a full-screen window: its full-screen layer is the top one.
if [ "${E2E_WM:-icewm}" = xfwm4 ]; then
    e2e_check "the message screen stays full screen" sh -c "xprop -id $screen _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN"
else
    e2e_check "the message screen keeps its above state" sh -c "xprop -id $screen _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
fi
sleep 1.5
e2e_check "and is still on top a moment later" ours_on_top

click_at "$screen" 40 40 1
e2e_check "a click still puts the screen away" wait_for 3 no_mapped_window Kotodoke
e2e_check "Kotodoke keeps running" kill -0 "$K"
e2e_pass
