#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A speech queue of a thousand texts: kanetoki-say, fed them on stdin, speaks every one, once, in
# the order given, and ends cleanly. Into a WAV file, so it takes seconds rather than the quarter
# of an hour the texts last; the queue, the engine and the order are the ones the device gets.
. "$(dirname "$0")/../e2e/lib.sh"
. "$(dirname "$0")/lib-soak.sh"
e2e_begin soak_say_thousand
say=$(e2e_program kanetoki-say)

short=あ
long=きょうは晴れ
for i in $(seq 500); do printf '%s\n%s\n' "$short" "$long"; done >"$E2E_DIR/texts.txt"
wav="$E2E_DIR/all.wav"
timeout 120 "$say" --wav "$wav" <"$E2E_DIR/texts.txt" 2>"$E2E_DIR/say.log"
rc=$?
e2e_check "kanetoki-say ends with status 0 (got $rc)" test "$rc" = 0
e2e_check "and says nothing on stderr" test ! -s "$E2E_DIR/say.log"
"$say" --wav "$E2E_DIR/short.wav" "$short"
"$say" --wav "$E2E_DIR/long.wav" "$long"

# The texts, one by one, as the spans of sound between pauses of 50 ms or more: a thousand, short
# and long taking turns, starting with the short one.
samples() { sox "$1" -t dat - | awk '!/^;/ { print $2 }'; }
spans=$(samples "$wav" | awk -v rate="$(soxi -r "$wav")" '
    function abs(x) { return x < 0 ? -x : x }
    BEGIN { gap = int(rate * 0.05); th = 300 / 32768 }
    {
        if (abs($1) > th) {
            if (start == "") start = NR
            last = NR; quiet = 0
        } else if (start != "" && ++quiet >= gap) {
            print last - start; start = ""
        }
    }
    END { if (start != "") print last - start }')
count=$(echo "$spans" | grep -c .)
e2e_check "a thousand texts are heard (got $count)" test "$count" = 1000
order=$(echo "$spans" | awk 'NR % 2 == 1 { s = $1; next } { if (s >= $1) bad++ } END { print bad + 0 }')
e2e_check "in the order given (pairs out of order: $order)" test "$order" = 0

# Each text as long as on its own: none cut short, none twice.
frames() { soxi -s "$1"; }
expected=$((500 * ($(frames "$E2E_DIR/short.wav") + $(frames "$E2E_DIR/long.wav"))))
got=$(frames "$wav")
e2e_log "$got frames, $expected when each text is spoken alone"
e2e_check "the length is the sum of the texts' lengths" awk -v g="$got" -v e="$expected" -v s="$(frames "$E2E_DIR/short.wav")" \
    'BEGIN { d = g - e; if (d < 0) d = -d; exit !(d < s / 2) }'
e2e_pass
