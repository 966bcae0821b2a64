# kanetoki-xwatch, the probe the end-to-end tests and benchmarks share (X selections, map times,
# sound onset). Included from both tests/e2e and bench/e2e; whichever comes first defines it.
if(NOT TARGET kanetoki-xwatch)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KANETOKI_XCB IMPORTED_TARGET xcb)
    if(NOT KANETOKI_XCB_FOUND)
        message(FATAL_ERROR "xcb not found: install the Debian package libxcb1-dev")
    endif()
    add_executable(kanetoki-xwatch ${CMAKE_CURRENT_LIST_DIR}/XWatch.cpp)
    target_link_libraries(kanetoki-xwatch PRIVATE PkgConfig::KANETOKI_XCB)
endif()
