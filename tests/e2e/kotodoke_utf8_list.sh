#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A list hand-written in a UTF-8 editor whose only non-ASCII characters are accents, signs or
# invisible marks (each of them also valid CP932, as pairs of half-width katakana and the like) is
# read as UTF-8: every alarm is given with its message as typed.
. "$(dirname "$0")/lib.sh"
e2e_begin kotodoke_utf8_list
kotodoke=$(e2e_program kotodoke)

messages=(
    'Café at 7'
    'naïve résumé'
    '5 € fee'
    '© notice'
    $'call\u200f Ali'
    $'10\u00a0km run'
    'カフェ Café で朝食'
)
mkdir -p -m 700 "$E2E_DATA"
for m in "${messages[@]}"; do printf '07:30     %s\r\n' "$m"; done >"$E2E_DAT"
today=$(date +%F)

e2e_fake_clock "$today 07:30:01"
QT_LOGGING_RULES="kanetoki.speech.debug=true" e2e_start K "$kotodoke"
e2e_real_clock
e2e_check "the alarms are shown" wait_for 6 has_mapped_window Kotodoke
all_spoken() { [ "$(spoken_texts | wc -l)" -ge "${#messages[@]}" ]; }
e2e_check "every alarm is given" wait_for 50 all_spoken
e2e_log "spoken: $(spoken_texts | tr '\n' '|')"
e2e_check "each with its message as typed, in order" \
    test "$(spoken_texts)" = "$(printf '%s\n' "${messages[@]}")"
e2e_check "the file is left as it was (nobody saved it)" \
    test "$(for m in "${messages[@]}"; do printf '07:30     %s\r\n' "$m"; done | od -An -tx1)" = "$(od -An -tx1 "$E2E_DAT")"
kill -TERM "$K"
e2e_check "SIGTERM ends it with status 0" e2e_exited_ok "$K" 10
e2e_pass
