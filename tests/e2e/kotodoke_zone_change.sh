#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The time zone changed while Kotodoke waits (a laptop flown from Tokyo to Brisbane, an hour
# ahead): the 07:30 alarm rings at Brisbane's 07:30, not an hour later as Tokyo's, and nothing is
# reported missed. Once with a zone file bound over /etc/localtime (in a mount namespace of the
# test's own, so the machine's zone is not touched), once with the file the session's TZ names
# replaced.
if [ -z "${E2E_IN_MOUNT_NS:-}" ]; then
    if ! unshare -m --propagation private true 2>/dev/null; then
        echo "kotodoke_zone_change: needs a mount namespace of its own (unshare -m, as root)" >&2
        exit 77
    fi
    E2E_IN_MOUNT_NS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_zone_change
kotodoke=$(e2e_program kotodoke)
zones=/usr/share/zoneinfo
mkdir -p -m 700 "$E2E_DATA"
write_cp932 "$E2E_DAT" '07:30     起きる\n'
write_cp932 "$E2E_INI" '[Sound Effect]\nTimeSignal=OFF\n'

# Rings at 07:30 of the zone in force within 10 s of the change, and says nothing of a miss.
rings_at_brisbane_0730() {
    local what=$1 log=$2 day=$3
    local due
    due=$(TZ=Australia/Brisbane date -d "$day 07:30:00" +%s)
    e2e_check "$what: the 07:30 alarm is shown" wait_for 12 sh -c "grep -q 'showing: 起きる' '$log'"
    local stamp at
    stamp=$(grep 'kanetoki.screen: showing: ' "$log" | head -n1 | cut -c1-23)
    at=$(TZ=Australia/Brisbane date -d "$stamp" +%s.%3N)
    e2e_check "$what: at Brisbane's 07:30 ($stamp on its clock)" \
        awk -v a="$at" -v d="$due" 'BEGIN { exit !(a >= d && a < d + 2) }'
    e2e_check "$what: nothing reported missed" sh -c "! grep -Eq 'missed|passed when' '$log'"
}

# /etc/localtime: a file bound over it, then another.
unset TZ
mount --bind "$zones/Asia/Tokyo" /etc/localtime || { e2e_log "cannot bind over /etc/localtime"; exit 77; }
e2e_fake_clock "2027-01-04 06:29:50 +0900"
e2e_start K env "${E2E_LOG_ENV[@]}" "$kotodoke"
e2e_real_clock
e2e_check "the tray icon docks" wait_for 15 tray_icon_docked kotodoke
sleep 1
umount /etc/localtime
mount --bind "$zones/Australia/Brisbane" /etc/localtime
e2e_log "zone now Australia/Brisbane: $(date)"
rings_at_brisbane_0730 "/etc/localtime" "$E2E_DIR/K.log" 2027-01-04
kill -TERM "$K"
e2e_check "SIGTERM ends it" e2e_exited_ok "$K" 10
umount /etc/localtime

# TZ naming a file that is replaced.
cp "$zones/Asia/Tokyo" "$E2E_DIR/zone"
export TZ="$E2E_DIR/zone"
e2e_fake_clock "2027-01-05 06:29:50 +0900"
e2e_start K2 env "${E2E_LOG_ENV[@]}" "$kotodoke"
e2e_real_clock
e2e_check "again: the tray icon docks" wait_for 15 tray_icon_docked kotodoke
sleep 1
cp "$zones/Australia/Brisbane" "$E2E_DIR/zone.new" && mv "$E2E_DIR/zone.new" "$E2E_DIR/zone"
rings_at_brisbane_0730 "TZ=$TZ" "$E2E_DIR/K2.log" 2027-01-05
e2e_pass
