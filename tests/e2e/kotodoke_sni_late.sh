#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A StatusNotifierItem host that comes after Kotodoke (a panel slower than the autostart entry):
# xfce4-panel's notification area, on a session bus. Kotodoke starts with only icewm's XEmbed tray
# and docks there; when the panel comes, the icon moves to it, a left click there opens nothing,
# a host's ContextMenu request (as swaybar makes) opens Kotodoke's own menu at the given point,
# the panel going away brings the icon back to the XEmbed tray and its return takes it again, and
# End from the menu the panel draws from the exported items ends Kotodoke.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_sni_late
kotodoke=$(e2e_program kotodoke)
for tool in xfce4-panel dbus-daemon dbus-send; do
    if ! command -v "$tool" >/dev/null; then
        e2e_log "FAIL: $tool is missing (run scripts/install-deps)"
        exit 1
    fi
done
e2e_check "a session bus of the test's own starts" e2e_session_bus
xfce_panel_config

mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きろ\n'
e2e_start K "$kotodoke"
e2e_check "with no StatusNotifierItem host, the icon docks in the XEmbed tray" wait_for 15 tray_icon_docked kotodoke

e2e_start P xfce4-panel
e2e_check "the panel's watcher comes and lists Kotodoke's item" wait_for 20 sni_item_of "$K"
e2e_check "the icon leaves the XEmbed tray (one icon, not two)" wait_for 5 tray_icon_gone kotodoke
e2e_check "the panel is up" wait_for 10 xfce_panel_window
panel=$(xfce_panel_window)
sleep 1
screenshot kotodoke-sni-panel

# The notification area is the panel's only plugin: the icon is its first button.
before=$(mapped_popups)
xdotool mousemove --window "$panel" 12 16 click 1
sleep 1
e2e_check "a left click on the panel's icon opens no menu, Kotodoke's or the panel's" test -z "$(new_popup "$before")"

layout=$(dbus-send --session --print-reply --dest="$(sni_items | grep "StatusNotifierItem-$K-" | head -n1 | cut -d/ -f1)" \
    /MenuBar com.canonical.dbusmenu.GetLayout int32:0 int32:-1 array:string: 2>&1 | grep -A1 '"label"' | sed -n 's/.*variant *string "\(.*\)"/\1/p' | tr '\n' ' ')
e2e_check "the exported menu holds Preference, About and End (got: $layout)" test "$layout" = "Preference About End "

service=$(sni_items | grep "StatusNotifierItem-$K-" | head -n1 | cut -d/ -f1)
dbus-send --session --type=method_call --dest="$service" /StatusNotifierItem \
    org.kde.StatusNotifierItem.ContextMenu int32:300 int32:400
e2e_check "ContextMenu from a host opens Kotodoke's menu" wait_for 5 has_popup_menu kotodoke
menu=$(mapped_popup_menu kotodoke)
geo=$(window_geometry "$menu")
e2e_log "menu at $geo"
e2e_check "at the point the host gave" test "${geo#*+}" = "300+400"
xdotool key Escape
e2e_check "Escape closes it" wait_for 3 no_popup_menu kotodoke

kill -TERM "$P"
e2e_wait_exit "$P" 10
e2e_check "the panel gone, the icon docks in the XEmbed tray again" wait_for 15 tray_icon_docked kotodoke
e2e_start P2 xfce4-panel
e2e_check "a restarted panel gets the item again" wait_for 20 sni_item_of "$K"
e2e_check "and the XEmbed icon goes" wait_for 5 tray_icon_gone kotodoke
e2e_check "the panel is up again" wait_for 10 xfce_panel_window
panel=$(xfce_panel_window)
sleep 1

before=$(mapped_popups)
xdotool mousemove --window "$panel" 12 16 click 3
e2e_check "a right click on the panel's icon opens the menu the panel draws" wait_for 5 has_new_popup "$before"
e2e_check "it is the panel's, not Kotodoke's own" no_popup_menu kotodoke
popup=$(new_popup "$before")
sleep 0.5
screenshot kotodoke-sni-menu
geo=$(window_geometry "$popup")
w=${geo%%x*}
h=${geo#*x}
h=${h%%+*}
# Preference, About, End: End is the last item. GTK takes a click on an item the pointer has
# moved onto.
xdotool mousemove --window "$popup" $((w / 2)) $((h / 2))
sleep 0.3
xdotool mousemove --window "$popup" $((w / 2)) $((h - 14))
sleep 0.3
xdotool click 1
e2e_wait_exit "$K" 10
e2e_check "End from the panel's menu ends Kotodoke with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
e2e_check "the alarm file is as it was" test "$(file_hex "$E2E_DAT")" = "$(cp932_crlf_hex '07:30     起きろ\n')"
e2e_pass
