#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Long fuzz runs: builds the clang fuzz tree and runs every target at once for a while (ten minutes
# unless told), then prints what each did. New inputs stay in the work directory; a finding is saved
# under <work>/<target>/artifacts and makes the script exit 1.
# usage: bench/fuzz/run-fuzz.sh [seconds] [build dir] [targets...]
# KEEP_GOING=1 lets a target go on past a finding (libFuzzer -fork with -ignore_crashes), so one
# known fault does not hide the others.
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
seconds=${1:-600}
dir=${2:-$repo/build-fuzz}
[ $# -gt 2 ] && shift 2 || set --
work=$dir/long
"$repo/tests/fuzz/fuzz-build.sh" cmake "${CXX:-clang++}" "$repo/tests/fuzz" "$dir" >/dev/null || exit 2
# Every target the fuzz build made (tests/fuzz/CMakeLists.txt lists them), unless told.
targets=${*:-$(cd "$dir/bin" && ls fuzz_* | tr '\n' ' ')}
mkdir -p "$work"
extra=
[ "${KEEP_GOING:-0}" = 1 ] && extra="-fork=1 -ignore_crashes=1"
for t in $targets; do
    rm -rf "$work/$t/artifacts"
    # shellcheck disable=SC2086
    "$repo/tests/fuzz/fuzz-run.sh" "$dir/bin/$t" "$repo/tests/fuzz/corpus/$t" "$work/$t" "$seconds" $extra \
        >"$work/$t.log" 2>&1 &
done
wait
status=0
printf '%-16s %10s %10s %8s %8s %9s %s\n' target seconds runs exec/s cov corpus findings
for t in $targets; do
    log=$work/$t.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    corpus=$(ls "$work/$t/corpus" 2>/dev/null | wc -l)
    found=$(ls "$work/$t/artifacts" 2>/dev/null | wc -l)
    elapsed=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -1 | awk '{print $5}')
    printf '%-16s %10s %10s %8s %8s %9s %s\n' "$t" "${elapsed:-?}" "${runs:-?}" "${rate:-?}" "${cov:-?}" "$corpus" "$found"
    [ "$found" -gt 0 ] && status=1 && ls "$work/$t/artifacts" | sed "s|^|    $work/$t/artifacts/|"
done
exit $status
