#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures (once) and builds the separate clang build of the fuzz targets.
# usage: fuzz-build.sh <cmake> <clang++> <tests/fuzz source dir> <build dir>
set -eu
cmake=$1 cxx=$2 src=$3 dir=$4
gen=
command -v ninja >/dev/null 2>&1 && gen="-G Ninja"
if [ ! -f "$dir/CMakeCache.txt" ]; then
    # shellcheck disable=SC2086
    "$cmake" -S "$src" -B "$dir" $gen -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
exec "$cmake" --build "$dir"
