# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# kanetoki-xwatch, the probe the end-to-end tests and benchmarks share (X selections, map times,
# sound onset). Included from both tests/e2e and bench (scripts/bench-e2e); whichever comes first
# defines it.
if(NOT TARGET kanetoki-xwatch)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KANETOKI_XCB IMPORTED_TARGET xcb xcb-screensaver)
    if(NOT KANETOKI_XCB_FOUND)
        message(FATAL_ERROR "xcb not found: install the Debian packages libxcb1-dev and libxcb-screensaver0-dev")
    endif()
    add_executable(kanetoki-xwatch ${CMAKE_CURRENT_LIST_DIR}/XWatch.cpp)
    target_link_libraries(kanetoki-xwatch PRIVATE PkgConfig::KANETOKI_XCB)
endif()
