# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Helpers shared by the install checks. Sourced, not run.
# shellcheck shell=bash

KANETOKI_SKIP=77 # CTest's SKIP_RETURN_CODE for these tests

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
skip() {
    echo "SKIP: $*"
    exit "$KANETOKI_SKIP"
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
need_tool() { # need_tool <command> <Debian package>
    command -v "$1" >/dev/null 2>&1 || skip "$1 is missing: install the Debian package $2"
}

# Runs a checker and fails on a non-zero status or on any diagnostic it prints: desktop-file-validate
# and man report warnings but still exit 0.
quiet_ok() { # quiet_ok <what> <command...>
    local what=$1 out
    shift
    if ! out=$("$@" 2>&1); then
        fail "$what: $out"
    elif [ -n "$out" ]; then
        fail "$what printed diagnostics: $out"
    fi
}

# What man (preconv, groff with warnings on) says about a page: nothing, for a clean one.
man_warnings() {
    # shellcheck disable=SC2069 # the diagnostics are the result, the page itself is not wanted
    LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man --warnings -l "$1" 2>&1 >/dev/null
}

# Width and height from a PNG's IHDR chunk.
png_size() {
    local bytes
    bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' ' ')
    # shellcheck disable=SC2086
    set -- $bytes
    echo "$((($1 << 24) | ($2 << 16) | ($3 << 8) | $4))x$((($5 << 24) | ($6 << 16) | ($7 << 8) | $8))"
}

icon_sizes=(16 22 24 32 48 64 128 256)

# The files an install holds, relative to the prefix; the autostart entry is relative to the
# directory given as sysconf (the prefix's etc, or /etc for the system prefix).
# expected_files <programs...>
expected_files() {
    local p s
    for p in "$@"; do
        echo "bin/$p"
        echo "share/man/man1/$p.1.gz"
    done
    for s in "${icon_sizes[@]}"; do
        echo "share/icons/hicolor/${s}x${s}/apps/kanetoki.png"
    done
    echo "share/icons/hicolor/scalable/apps/kanetoki.svg"
    echo "share/applications/org.kanetoki.Kotodoke.desktop"
    echo "share/applications/org.kanetoki.Yoteicho.desktop"
    echo "share/metainfo/org.kanetoki.Kotodoke.metainfo.xml"
    echo "share/kanetoki/naist-jdic/dicrc"
}
autostart_entry=xdg/autostart/org.kanetoki.Kotodoke.desktop

# Checks an installed tree: every expected file present, the icons of the right size, the entries
# valid and pointing at programs and an icon that the tree holds.
# check_tree <prefix> <sysconfdir> <programs...>
check_tree() {
    local prefix=$1 etc=$2 f s entry exec icon id
    shift 2
    while read -r f; do
        [ -f "$prefix/$f" ] || fail "missing $prefix/$f"
    done < <(expected_files "$@")
    for p in "$@"; do
        [ -x "$prefix/bin/$p" ] || fail "$prefix/bin/$p is not executable"
        if [ -x "$prefix/bin/$p" ] && ldd "$prefix/bin/$p" 2>&1 | grep -q 'not found'; then
            fail "$prefix/bin/$p needs libraries this system lacks: $(ldd "$prefix/bin/$p" | grep 'not found' | tr -s ' \t\n' ' ')"
        fi
        if [ -f "$prefix/share/man/man1/$p.1.gz" ]; then
            LC_ALL=C.UTF-8 lexgrog "$prefix/share/man/man1/$p.1.gz" >/dev/null ||
                fail "man page of $p has no NAME line that whatis can read"
        fi
    done
    for s in "${icon_sizes[@]}"; do
        f="$prefix/share/icons/hicolor/${s}x${s}/apps/kanetoki.png"
        [ -f "$f" ] && [ "$(png_size "$f")" != "${s}x${s}" ] && fail "$f is $(png_size "$f"), not ${s}x${s}"
    done
    [ -f "$etc/$autostart_entry" ] || fail "missing autostart entry $etc/$autostart_entry"

    for entry in "$prefix"/share/applications/org.kanetoki.*.desktop "$etc/$autostart_entry"; do
        [ -f "$entry" ] || continue
        quiet_ok "desktop-file-validate $entry" desktop-file-validate "$entry"
        # The entry's own command and its actions' (Preference, End).
        for exec in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry"); do
            [ -x "$prefix/bin/$exec" ] || fail "$entry starts '$exec', which is not in $prefix/bin"
        done
        icon=$(sed -n 's/^Icon=//p' "$entry")
        [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] ||
            fail "$entry names the icon '$icon', which the tree does not hold"
    done
    grep -q '^X-GNOME-Autostart-enabled=true' "$etc/$autostart_entry" 2>/dev/null ||
        fail "the autostart entry is not enabled"

    f="$prefix/share/metainfo/org.kanetoki.Kotodoke.metainfo.xml"
    if [ -f "$f" ]; then
        quiet_ok_status "appstreamcli validate $f" appstreamcli validate --no-net --strict "$f"
        for id in $(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$f"); do
            [ -f "$prefix/share/applications/$id" ] || fail "the metainfo launches $id, which is not installed"
        done
    fi
}

# Like quiet_ok, for checkers that always print a summary: only the status counts.
quiet_ok_status() {
    local what=$1 out
    shift
    out=$("$@" 2>&1) || fail "$what: $out"
}
