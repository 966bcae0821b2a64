#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Japanese typed into Yoteicho through a real input method: fcitx5 with Mozc, reached by Qt's fcitx
# plugin over a session bus of the test's own. Romaji typed key by key is converted and committed
# by the engine; what the boxes then hold is read back through the clipboard and must be what the
# alarm file holds, in CP932, with no romaji or half-composed text left over. Return that commits a
# conversion must not add the alarm, and a composition still open when Add is clicked is saved as
# it was shown, once.
#
# Skipped (77) when the engine cannot be started here: fcitx5, Mozc, the Qt plugin or a session
# bus missing, or fcitx5 not answering. Mozc's server refuses to run as root, so under root the
# input method runs as the unprivileged user "nobody" and the bus admits both users.
. "$(dirname "$0")/lib.sh"
e2e_begin yoteicho_ime
yoteicho=$(e2e_program yoteicho)

ime_skip() {
    e2e_log "SKIP: $*"
    exit 77
}

# --- the input method: a bus, fcitx5 with Mozc as its one input method, Control+space to switch
for tool in dbus-daemon fcitx5 fcitx5-remote dbus-send xclip; do
    command -v "$tool" >/dev/null || ime_skip "$tool is missing (scripts/install-deps installs it)"
done
[ -f /usr/share/fcitx5/inputmethod/mozc.conf ] || ime_skip "Mozc for fcitx5 is missing (fcitx5-mozc)"
qt_plugin=""
for f in /usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so; do
    [ -f "$f" ] && qt_plugin=$f
done
[ -n "$qt_plugin" ] || ime_skip "Qt 6's fcitx5 plugin is missing (fcitx5-frontend-qt6)"

run_as=()
ime_owner=$(id -u):$(id -g)
if [ "$(id -u)" = 0 ]; then
    nobody_uid=$(getent passwd nobody | cut -d: -f3)
    nobody_gid=$(getent passwd nobody | cut -d: -f4)
    if [ -z "$nobody_uid" ] || ! command -v setpriv >/dev/null; then
        ime_skip "running as root, and Mozc's server will not; no user 'nobody' or no setpriv to run it as"
    fi
    run_as=(setpriv --reuid="$nobody_uid" --regid="$nobody_gid" --clear-groups)
    ime_owner=$nobody_uid:$nobody_gid
fi

# Outside the session's directory, which only root may enter.
IME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kanetoki-ime.XXXXXX") || ime_skip "no temporary directory"
ime_cleanup() {
    local p
    # Mozc's server is fcitx5's child; it is ended with it, by its id.
    for p in $(pgrep -P "${F:-0}" 2>/dev/null); do
        E2E_PIDS+=("$p")
    done
    e2e_cleanup
    rm -rf "$IME_DIR"
}
trap ime_cleanup EXIT
mkdir -p "$IME_DIR/home" "$IME_DIR/config/fcitx5" "$IME_DIR/runtime" "$IME_DIR/cache" "$IME_DIR/data"
# The first input method of the group is the one in force while the engine is off.
cat >"$IME_DIR/config/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
cat >"$IME_DIR/config/fcitx5/config" <<'EOF'
[Hotkey/TriggerKeys]
0=Control+space

[Behavior]
ShareInputState=No
ShowInputMethodInformation=False
EOF
chown -R "$ime_owner" "$IME_DIR/home" "$IME_DIR/config" "$IME_DIR/runtime" "$IME_DIR/cache" "$IME_DIR/data"
chmod 755 "$IME_DIR"
chmod 700 "$IME_DIR/runtime"

# A session bus that lets the input method's user and the test's user meet; it starts no services.
cat >"$IME_DIR/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$IME_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
e2e_start B dbus-daemon --config-file="$IME_DIR/bus.conf" --nofork --nopidfile --print-address=3 3>"$IME_DIR/address"
wait_for 10 test -s "$IME_DIR/address" || ime_skip "dbus-daemon did not start a session bus"
export DBUS_SESSION_BUS_ADDRESS
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$IME_DIR/address")

e2e_start F "${run_as[@]}" env HOME="$IME_DIR/home" XDG_CONFIG_HOME="$IME_DIR/config" \
    XDG_RUNTIME_DIR="$IME_DIR/runtime" XDG_CACHE_HOME="$IME_DIR/cache" XDG_DATA_HOME="$IME_DIR/data" \
    fcitx5 -D --verbose=key_trace=5 \
    --disable=wayland,waylandim,kimpanel,notificationitem,notifications,xim,fcitx4frontend,ibusfrontend
fcitx_answers() { fcitx5-remote >/dev/null 2>&1; }
fcitx_answers_or_ended() { fcitx_answers || e2e_gone "$F"; }
wait_for 30 fcitx_answers_or_ended
if ! fcitx_answers; then
    tail -n 5 "$E2E_DIR/F.log" >&2
    ime_skip "fcitx5 did not answer on the session bus"
fi
mozc_listed() {
    local ims
    ims=$(dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller \
        org.fcitx.Fcitx.Controller1.AvailableInputMethods 2>/dev/null)
    grep -q '"mozc"' <<<"$ims"
}
mozc_listed || ime_skip "fcitx5 runs but offers no Mozc input method"
e2e_log "fcitx5 with Mozc on $DBUS_SESSION_BUS_ADDRESS${run_as:+ (as user $ime_owner)}"

export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx

# --- helpers

ime_state() { fcitx5-remote 2>/dev/null; } # 0 no input field, 1 off, 2 on
ime_is_on() { [ "$(ime_state)" = 2 ] && [ "$(fcitx5-remote -n 2>/dev/null)" = mozc ]; }
ime_is_off() { [ "$(ime_state)" = 1 ]; }
ime_on() {
    xdotool key ctrl+space
    e2e_check "Control+space switches Mozc on in the focused box" wait_for 10 ime_is_on
}
ime_off() {
    xdotool key ctrl+space
    e2e_check "Control+space switches the input method off again" wait_for 10 ime_is_off
}

# The text of the focused box, read through the clipboard (select all, copy); a sentinel put there
# first tells the copy apart from what was there before. Call it only with nothing being composed.
BOX=""
clip() { xclip -selection clipboard -out 2>/dev/null; }
clip_is_not() { [ "$(clip)" != "$1" ]; }
read_box() {
    local sentinel="sentinel-$RANDOM$RANDOM"
    printf '%s' "$sentinel" | xclip -selection clipboard -in >/dev/null 2>&1
    wait_for 5 test "$(clip)" = "$sentinel" || return 1
    xdotool key ctrl+a ctrl+c
    wait_for 5 clip_is_not "$sentinel" || return 1
    BOX=$(clip)
}

has_kanji() { printf '%s' "$1" | grep -qP '\p{Han}'; }
no_ascii_letters() { ! printf '%s' "$1" | LC_ALL=C grep -q '[A-Za-z]'; }

open_editor() {
    open_yoteicho "$yoteicho"
    # The list has the focus at start: the input method sees an input field only from the time box on.
    xdotool key Tab
    e2e_check "the time box is an input field for the input method" wait_for 10 ime_is_off
}
close_editor() {
    close_window "$WIN"
    e2e_wait_exit "$Y" 10
    e2e_check "closing the window ends Yoteicho with status 0 (got $E2E_RC)" test "$E2E_RC" = 0
}
# The middle of the Add button (追加) and of the message box, in the window's own pixels, as the
# window lays them out at scale 1 (tst_windowfit keeps a picture of it: windows-C-scale1/editor.png).
add_x=235
add_y=246
message_x=228
message_y=164
# Qt hands each key to fcitx5 and goes on; the answer and the composition it shows come later.
# A user sees the composition before clicking, so a click waits until fcitx5 has handled every key
# typed (a press and a release each; its key log has a line for each).
keys_handled() { grep -c 'KeyEvent handling time' "$E2E_DIR/F.log"; }
keys_handled_reach() { [ "$(keys_handled)" -ge "$1" ]; }
# Types lowercase romaji or presses keys without modifiers, and waits until fcitx5 has had them all.
compose() {
    local before
    before=$(keys_handled)
    xdotool type --delay 60 "$1"
    e2e_check "fcitx5 has handled the keys of '$1'" wait_for 10 keys_handled_reach $((before + 2 * ${#1}))
}
press() {
    local before
    before=$(keys_handled)
    xdotool key "$@"
    e2e_check "fcitx5 has handled $*" wait_for 10 keys_handled_reach $((before + 2 * $#))
}

# Mozc's list of candidates or suggestions, drawn by fcitx5 next to the composition.
ime_popup_shown() { has_mapped_window "Fcitx5 Input Window"; }
ime_popup_gone() { ! ime_popup_shown; }

# The window on the root that holds WIN: the window manager's frame around it.
frame_of() {
    local w root p
    root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
    w=$(printf '0x%x' "$1")
    while p=$(window_parent "$w") && [ -n "$p" ] && [ "$p" != "$root" ]; do
        w=$p
    done
    printf '%d' "$w"
}
# Clicks the Add button, after making sure the pointer is on it and not on a pop-up over it (the
# list of suggestions opens below the composition and can cover the button whole).
click_add() {
    local at
    at=$(xdotool mousemove --window "$WIN" "$add_x" "$add_y" getmouselocation --shell | sed -n 's/^WINDOW=//p')
    if [ "$at" != "$(frame_of "$WIN")" ]; then
        e2e_log "the Add button is covered by window $at"
        return 1
    fi
    xdotool click 1
}

default_line='12:00     あっ！、１２時やで、ごはんにしようかー'

# --- 1. Return commits the conversion and adds nothing; Add saves what the box shows
open_editor
xdotool type --delay 60 "07:30"
xdotool key Tab
ime_on
compose kaigi
press space Return
# Add would have emptied the box: the copy then finds no text.
e2e_check "the message box holds the committed text (Return did not add it)" read_box
converted=$BOX
e2e_log "kaigi, converted and committed: '$converted'"
e2e_check "it is a conversion into kanji, no romaji or kana of the composition left ('$converted')" \
    eval 'has_kanji "$converted" && no_ascii_letters "$converted"'
e2e_check "Return that committed the conversion did not add the alarm (no message box either)" \
    test "$(mapped_window_count Yoteicho)" = 1
# Back to the time box: it still holds the time, so Add was not pressed (it empties both boxes).
xdotool key shift+Tab
e2e_check "the time box still holds the typed time" eval 'read_box && test "$BOX" = 07:30'
xdotool key Tab
sleep 0.3
press Return
close_editor
expected=$(cp932_crlf_hex "07:30     $converted\n$default_line\n")
e2e_log "file now: $(cp932_text "$E2E_DAT" | tr '\n' '|')"
e2e_check "the file holds the committed Japanese in CP932, exactly, and one alarm for it" \
    test "$(file_hex "$E2E_DAT")" = "$expected"
file_so_far="07:30     $converted\n$default_line\n"

# --- 2. A conversion still open when Add is clicked: saved as shown, once, and nothing comes after
open_editor
ime_on
# The time typed with the input method on, as Japanese users often do: full-width, committed.
xdotool type --delay 60 "6:15"
xdotool key Return
e2e_check "the time typed through Mozc is committed" read_box
e2e_log "6:15 through Mozc: '$BOX'"
xdotool key Tab
compose kaigi
# The first conversion shows Mozc's first candidate, the one Return committed above, and closes
# the suggestions.
press space
e2e_check "the conversion is shown, the suggestions closed" wait_for 10 ime_popup_gone
e2e_check "the Add button is clicked" click_add
e2e_check "no message box: the time was taken" test "$(mapped_window_count Yoteicho)" = 1
# Nothing may arrive in the emptied box later (a second commit of the same composition).
click_at "$WIN" "$message_x" "$message_y"
ime_off
xdotool type --delay 60 "zz"
e2e_check "the message box is empty after Add: no late or doubled commit" eval 'read_box && test "$BOX" = zz'
close_editor
expected=$(cp932_crlf_hex "06:15     $converted\n$file_so_far")
e2e_log "file now: $(cp932_text "$E2E_DAT" | tr '\n' '|')"
e2e_check "the open conversion is saved once, as shown, at 06:15" test "$(file_hex "$E2E_DAT")" = "$expected"
file_so_far="06:15     $converted\n$file_so_far"

# --- 3. A composition not yet converted when Add is clicked: the kana shown are saved
# The suggestions open under the cursor; after a long start of the message typed with the input
# method off, that is right of the Add button, which stays in view.
prefix="Weekly standup in room 4, and then "
open_editor
xdotool type --delay 60 "21:00"
xdotool key Tab
xdotool type --delay 40 "$prefix"
ime_on
compose kaeru
e2e_check "Mozc shows its suggestions for the composition" wait_for 10 ime_popup_shown
e2e_check "the Add button is clicked" click_add
e2e_check "no message box: the time was taken" test "$(mapped_window_count Yoteicho)" = 1
close_editor
expected=$(cp932_crlf_hex "${file_so_far}21:00     ${prefix}かえる\n")
e2e_log "file now: $(cp932_text "$E2E_DAT" | tr '\n' '|')"
e2e_check "the kana being composed are saved as shown (かえる), once" test "$(file_hex "$E2E_DAT")" = "$expected"

e2e_pass
