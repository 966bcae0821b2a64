#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# kanetoki-say, the speech pipeline as a program: it must be heard on the default sound device,
# write the same speech to a WAV file on request, and print the reading it speaks.
. "$(dirname "$0")/lib.sh"
e2e_begin speech
say=$(e2e_program kanetoki-say)

# Played: non-silent sound of a plausible length reaches the sink, and the program exits 0.
rec="$E2E_DIR/say.raw"
sink_record_start "$rec"
e2e_start SAY "$say" "７時です"
e2e_wait_exit "$SAY" 30
rc=$E2E_RC
sleep 0.3
sink_record_stop
e2e_check "kanetoki-say exits 0 after speaking (status $rc)" test "$rc" = 0
e2e_check "its speech reaches the sound server's sink" sound_reached "$rec"
len=$(sound_seconds "$rec")
e2e_log "audible part: ${len}s"
e2e_check "the audible part lasts like a short sentence (0.3 to 6 s, got $len)" \
    awk -v l="${len:-0}" 'BEGIN { exit !(l >= 0.3 && l <= 6) }'

# To a file: a valid WAV with sound in it.
wav="$E2E_DIR/seven.wav"
"$say" --wav "$wav" "７時です" >"$E2E_DIR/wav.log" 2>&1
rc=$?
e2e_check "--wav exits 0 (status $rc)" test "$rc" = 0
e2e_check "--wav writes a RIFF/WAVE file" sh -c "head -c 12 '$wav' | grep -qa WAVE"
wav_rms=$(sox "$wav" -n stat 2>&1 | awk '/^RMS +amplitude:/ { print $3 }')
wav_len=$(sox "$wav" -n stat 2>&1 | awk '/^Length \(seconds\):/ { print $3 }')
e2e_log "WAV: ${wav_len}s, RMS $wav_rms"
e2e_check "the WAV holds speech (RMS $wav_rms, ${wav_len}s)" \
    awk -v r="${wav_rms:-0}" -v l="${wav_len:-0}" 'BEGIN { exit !(r > 0.003 && l >= 0.3) }'
# Played in full: the program must not end before the sound device has played the last of it
# (the upper bound leaves room for gaps a loaded machine may put in, not for a second copy).
sox "$wav" -t raw -r 44100 -e signed -b 16 -c 2 "$E2E_DIR/seven.raw"
wav_audible=$(sound_seconds "$E2E_DIR/seven.raw")
e2e_check "what was played is as long as what the WAV holds (${len}s played, ${wav_audible}s in the WAV)" \
    awk -v p="${len:-0}" -v w="${wav_audible:-0}" 'BEGIN { exit !(p >= 0.9 * w && p <= 1.5 * w + 0.1) }'

# The reading: digits become the number's reading, in katakana, with nothing spoken aloud.
out=$("$say" --reading "7時です" 2>"$E2E_DIR/reading.log")
rc=$?
e2e_log "reading of 7時です: $out"
e2e_check "--reading exits 0 (status $rc)" test "$rc" = 0
e2e_check "--reading prints シチジデス (got '$out')" test "$out" = "シチジデス"
out=$("$say" --reading "07:30     起きろ" 2>>"$E2E_DIR/reading.log")
e2e_log "reading of an alarm line: $out"
e2e_check "an alarm line's time is read as hours and minutes (got '$out')" \
    grep -Eq '^シチジサンジュ?ップン' <<<"$out"
e2e_check "its message is read after the time (got '$out')" grep -Eq 'オキロ$' <<<"$out"

e2e_pass
