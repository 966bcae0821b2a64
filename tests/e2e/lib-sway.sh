# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# sway headless with two outputs (1280x800, and 1024x768 beside it) for the Wayland tests, sourced
# after lib.sh. sway will not run as root: under root it runs as the user nobody, in a runtime
# directory of its own, and in that folder, since the build tree may be closed to that user.
# Kotodoke reaches its socket by path. The session's own X display is not sway's: sway and what it
# starts see only their own.

# sway_start XWAYLAND [CONFIG LINES...]: XWAYLAND is sway's xwayland setting (force, disable).
# Defines sway_socket and swaymsg, sets run (sway's runtime directory) and WAYLAND_DISPLAY.
sway_start() {
    local xwayland=$1
    shift
    run=$E2E_DIR/sway-run
    mkdir -m 700 "$run"
    local as_user=()
    if [ "$(id -u)" = 0 ]; then
        chown nobody:nogroup "$run"
        as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    {
        echo "xwayland $xwayland"
        echo "output HEADLESS-1 resolution 1280x800 position 0 0"
        echo "output HEADLESS-2 resolution 1024x768 position 1280 0"
        echo "default_border none"
        printf '%s\n' "$@"
    } >"$E2E_DIR/sway.config"
    chmod 644 "$E2E_DIR/sway.config"
    chmod 755 "$E2E_DIR"
    e2e_start SWAY env -i -C "$run" PATH=/usr/bin:/bin HOME="$run" XDG_RUNTIME_DIR="$run" \
        WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${as_user[@]}" sway -c "$E2E_DIR/sway.config"
    e2e_check "sway starts" wait_for 15 eval '[ -n "$(sway_socket)" ] && [ -S "$run/wayland-1" ]'
    export WAYLAND_DISPLAY=$run/wayland-1
    e2e_check "it has the two outputs" wait_for 5 eval \
        '[ "$(swaymsg -t get_outputs | grep -c "\"name\": \"HEADLESS-")" = 2 ]'
}
sway_socket() { ls "$run"/sway-ipc.*.sock 2>/dev/null | head -n 1; }
swaymsg() { command swaymsg -s "$(sway_socket)" "$@"; }
