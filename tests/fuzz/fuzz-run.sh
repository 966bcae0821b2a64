#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one fuzz target for a while on its committed corpus. New inputs go to a work directory in the
# build tree, never into the committed corpus; a crashing input is saved there too, and named in the
# output.
# usage: fuzz-run.sh <target binary> <committed corpus> <work dir> <seconds> [libFuzzer options...]
set -eu
bin=$1 corpus=$2 work=$3 seconds=$4
shift 4
mkdir -p "$work/corpus" "$work/artifacts"
# Leaks count as findings too; the reader is opened once and kept, so it is no leak.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
exec "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$corpus"
