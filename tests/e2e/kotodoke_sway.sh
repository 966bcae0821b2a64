#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The message screen on sway, a Wayland compositor with the layer shell, headless with two outputs
# (1280x800 and 1024x768 beside it): at the alarm's minute both outputs are covered, black with
# the message, and stay covered when a Wayland window opened during the minute goes full screen;
# S typed on the cover snoozes. Run with Qt on Wayland itself (argument wayland) and through
# sway's XWayland (argument xcb). sway will not run as root: under root it runs as the user nobody,
# in a runtime directory of its own, and Kotodoke reaches its socket by path.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib-sway.sh"
qpa=${1:-wayland}
e2e_begin "kotodoke_sway_$qpa"
kotodoke=$(e2e_program kotodoke)

for tool in sway swaymsg grim foot wtype; do
    if ! command -v "$tool" >/dev/null; then
        e2e_log "SKIP: $tool is missing (packages sway, grim, foot, wtype; run scripts/install-deps)"
        exit 77
    fi
done
if [ "$qpa" = xcb ] && ! command -v Xwayland >/dev/null; then
    e2e_log "SKIP: Xwayland is missing (package xwayland; run scripts/install-deps)"
    exit 77
fi

sway_start "$([ "$qpa" = xcb ] && echo force || echo disable)"

if [ "$qpa" = xcb ]; then
    # sway's XWayland display, as sway hands it to what it starts.
    swaymsg exec "echo \$DISPLAY > $run/display" >/dev/null
    e2e_check "sway's XWayland is up" wait_for 10 test -s "$run/display"
    export DISPLAY=$(cat "$run/display")
    # XWayland lets in only the user it runs as, which Kotodoke under root is not.
    if [ "$(id -u)" = 0 ]; then
        swaymsg exec "xhost +si:localuser:root > $run/xhost 2>&1" >/dev/null
        e2e_check "XWayland lets root in" wait_for 10 eval 'xdpyinfo >/dev/null 2>&1'
    fi
else
    unset DISPLAY
fi
e2e_log "Kotodoke on $qpa, WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=${DISPLAY:-}"

shot=$E2E_DIR/sway.png
take_shot() { grim "$shot" 2>>"$E2E_DIR/grim.log"; }
# The mean of a crop's grey levels, 0 for black, 1 for white.
mean_in() { /usr/bin/convert "$shot" -crop "$1" +repage -colorspace Gray -format '%[fx:mean]' info:; }
white_in() { /usr/bin/convert "$shot" -crop "$1" +repage -colorspace Gray -threshold 50% -format '%[fx:mean]' info:; }
# Both outputs black at their corners with letters in their middles.
covered() {
    take_shot || return 1
    local corners
    corners="$(mean_in 30x30+5+5) $(mean_in 30x30+1240+760) $(mean_in 30x30+1285+5) $(mean_in 30x30+2270+730)"
    [ "$corners" = "0 0 0 0" ] || return 1
    awk -v a="$(white_in 800x300+240+250)" -v b="$(white_in 700x300+1442+234)" 'BEGIN { exit !(a > 0.001 && b > 0.001) }'
}
not_covered() {
    take_shot || return 1
    [ "$(mean_in 30x30+5+5)" != 0 ] || [ "$(mean_in 30x30+1285+5)" != 0 ]
}

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
e2e_fake_clock "$(date +%F) 07:29:57"
QT_QPA_PLATFORM=$qpa e2e_start K "$kotodoke"
e2e_real_clock
sleep 1
e2e_check "stderr says nothing is uncertain about the cover" eval '! grep -q "layer shell\|cannot be kept" "$E2E_DIR/K.log"'

# A window in sway's own layout before the minute, so that uncovered outputs are not black.
swaymsg exec "foot --app-id=e2e-other --override=colors.background=3050a0 sleep 600" >/dev/null
e2e_check "another program's window comes up" wait_for 10 eval \
    'swaymsg -t get_tree | grep -q "\"app_id\": \"e2e-other\""'
e2e_check "both outputs are covered at 07:30" wait_for 15 covered
cp "$shot" "$E2E_ARTIFACTS/kotodoke-sway-$qpa.png" 2>/dev/null

# Full screen during the minute, on each output in turn: the cover stays above.
for output in HEADLESS-1 HEADLESS-2; do
    swaymsg "[app_id=e2e-other] move container to output $output, focus, fullscreen enable" >/dev/null
    e2e_check "the other window is full screen on $output" wait_for 5 eval \
        'swaymsg -t get_tree | grep -A40 "\"app_id\": \"e2e-other\"" | grep -q "\"fullscreen_mode\": 1"'
    sleep 0.5
    e2e_check "both outputs are still covered, the full-screen window under the cover" covered
    swaymsg "[app_id=e2e-other] fullscreen disable" >/dev/null
done
cp "$shot" "$E2E_ARTIFACTS/kotodoke-sway-$qpa-fullscreen.png" 2>/dev/null

# The keyboard goes to the cover, not to the focused window: S snoozes and puts both away. The
# headless seat has no keyboard until wtype makes one: it waits a second before typing, so that
# the cover has the new keyboard first.
wtype -s 1000 s
e2e_check "S puts the covers away" wait_for 5 not_covered
e2e_check "Kotodoke keeps running" kill -0 "$K"
kill -TERM "$K"
e2e_wait_exit "$K" 10
e2e_check "SIGTERM ends it with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_pass
