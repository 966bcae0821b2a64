#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The tray's menu with Kotodoke on Wayland itself, on sway headless with two outputs: a host's
# ContextMenu request (as swaybar makes, drawing no menu of its own) pops the menu up at the point
# it gives, drawn above the windows and never as a window of sway's layout; Esc closes it and its
# items are chosen with the keys (About opens the About box, End ends Kotodoke). The headless seat
# has no pointer, so clicks are not tried here. sway will not run as root: under root it runs as the user nobody, in a
# runtime directory of its own, and Kotodoke reaches its socket by path.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib-sway.sh"
e2e_begin kotodoke_sway_tray_menu
kotodoke=$(e2e_program kotodoke)

for tool in sway swaymsg grim foot wtype dbus-daemon dbus-send; do
    if ! command -v "$tool" >/dev/null; then
        e2e_log "SKIP: $tool is missing (packages sway, grim, foot, wtype, dbus; run scripts/install-deps)"
        exit 77
    fi
done
e2e_check "a session bus of the test's own starts" e2e_session_bus

sway_start disable "output * bg #3050a0 solid_color"
unset DISPLAY

shot=$E2E_DIR/sway.png
take_shot() { grim "$shot" 2>>"$E2E_DIR/grim.log"; }
mean_in() { /usr/bin/convert "$shot" -crop "$1" +repage -colorspace Gray -format '%[fx:mean]' info:; }
# The outputs' background where no menu is: its grey level in a crop; the menu is lighter.
background=0.2
lighter_in() { awk -v m="$(mean_in "$1")" -v b="$background" 'BEGIN { exit !(m > b + 0.3) }'; }
# The menu (Preference, About, End) opened at 300,400 reaches right of and below the point, and
# nothing of Kotodoke's is drawn left of or above it.
menu_at_point() {
    take_shot || return 1
    lighter_in 40x40+305+405 && ! lighter_in 20x20+275+405 && ! lighter_in 20x20+305+375 \
        && ! lighter_in 30x30+5+5 && ! lighter_in 30x30+1240+760
}
no_menu() { take_shot && ! lighter_in 40x40+305+405; }
# A window of Kotodoke's in sway's layout (a menu made a toplevel, or the About box).
kotodoke_window() { swaymsg -t get_tree | grep -q "\"pid\": $K,"; }
# Kotodoke's own name on the bus: its item is exported there whether or not a host has it.
bus_name_of() {
    local name
    for name in $(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.ListNames | tr ' ' '\n' | grep '^:'); do
        if dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | grep -qw "$1"; then
            echo "$name"
            return 0
        fi
    done
    return 1
}
context_menu() {
    dbus-send --session --type=method_call --dest="$service" /StatusNotifierItem \
        org.kde.StatusNotifierItem.ContextMenu "int32:${1:-300}" "int32:${2:-400}"
}

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
e2e_fake_clock "$(date +%F) 06:00:00"
QT_QPA_PLATFORM=wayland e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "Kotodoke is on the session bus" wait_for 10 bus_name_of "$K"
service=$(bus_name_of "$K")
take_shot
e2e_check "the outputs show only their background before" no_menu

context_menu
e2e_check "ContextMenu draws the menu at the point the host gave" wait_for 5 menu_at_point
cp "$shot" "$E2E_ARTIFACTS/kotodoke-sway-tray-menu.png" 2>/dev/null
e2e_check "the menu is no window in sway's layout" eval '! kotodoke_window'
# The headless seat has no keyboard until wtype makes one: it waits before typing, so that the
# menu has the new keyboard first.
wtype -s 700 -k Escape
e2e_check "Esc closes the menu" wait_for 5 no_menu

# swaybar along the bottom names the row just under the output for a click on the bar's lowest:
# the menu opens above it, at the first output's bottom right corner.
context_menu 1280 800
e2e_check "a point just past the corner opens it in the corner" wait_for 5 eval \
    'take_shot && lighter_in 20x20+1255+775 && ! lighter_in 40x40+305+405 && ! lighter_in 30x30+1285+5'
wtype -s 700 -k Escape
e2e_check "Esc closes it there too" wait_for 5 eval 'take_shot && ! lighter_in 20x20+1255+775'

context_menu
e2e_check "ContextMenu opens it again" wait_for 5 menu_at_point
wtype -s 700 -k Down -k Down -k Return
e2e_check "Down, Down, Enter chooses About: the menu goes" wait_for 5 no_menu
e2e_check "and the About box opens" wait_for 5 kotodoke_window
swaymsg "[pid=$K] kill" >/dev/null
e2e_check "the About box closes" wait_for 5 eval '! kotodoke_window'
e2e_check "Kotodoke keeps running" kill -0 "$K"

context_menu
e2e_check "ContextMenu opens it once more" wait_for 5 menu_at_point
wtype -s 700 -k Up -k Return
e2e_wait_exit "$K" 10
e2e_check "Up, Enter chooses End: Kotodoke ends with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
take_shot
e2e_check "and the menu is gone" no_menu
e2e_pass
