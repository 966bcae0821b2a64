# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Finds the libraries Kanetoki builds on; a missing one names the Debian package that brings it.
function(kanetoki_require found what package)
    if(NOT ${found})
        message(FATAL_ERROR "${what} not found: install the Debian package ${package} (or run scripts/install-deps)")
    endif()
endfunction()

find_package(Qt6 6.4 QUIET COMPONENTS Core Gui Widgets Test DBus)
kanetoki_require(Qt6_FOUND "Qt 6 (Core, Gui, Widgets, Test, DBus)" qt6-base-dev)
find_package(Qt6 6.4 QUIET COMPONENTS Multimedia)
kanetoki_require(Qt6Multimedia_FOUND "Qt 6 Multimedia" qt6-multimedia-dev)

# A C library found by its header and its library file, as the imported target TARGET; the cache
# holds them as PREFIX_INCLUDE_DIR and PREFIX_LIBRARY. Arguments after PACKAGE are what it links.
function(kanetoki_import_library target prefix what header library package)
    find_path(${prefix}_INCLUDE_DIR ${header})
    find_library(${prefix}_LIBRARY ${library})
    kanetoki_require(${prefix}_LIBRARY "${what}" ${package})
    kanetoki_require(${prefix}_INCLUDE_DIR "${what} headers" ${package})
    add_library(${target} UNKNOWN IMPORTED)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${${prefix}_LIBRARY}
                          INTERFACE_INCLUDE_DIRECTORIES ${${prefix}_INCLUDE_DIR})
    if(ARGN)
        set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
    endif()
endfunction()

kanetoki_import_library(Kanetoki::MeCab MECAB "MeCab" mecab.h mecab libmecab-dev)
kanetoki_import_library(Kanetoki::EspeakNg ESPEAK_NG "espeak-ng" espeak-ng/speak_lib.h espeak-ng libespeak-ng-dev)
kanetoki_import_library(Kanetoki::HtsEngine HTS_ENGINE "libhtsengine" HTS_engine.h HTSEngine libhtsengine-dev m)

# The sound output on Linux: libpulse-simple talks to PulseAudio or PipeWire's pulse server.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(PULSE_SIMPLE QUIET IMPORTED_TARGET GLOBAL libpulse-simple)
endif()
kanetoki_require(PULSE_SIMPLE_FOUND "libpulse-simple" libpulse-dev)
add_library(Kanetoki::PulseSimple ALIAS PkgConfig::PULSE_SIMPLE)

# The interface's translations: lrelease builds them into the programs, lupdate refreshes the .ts
# files from the sources (the update_translations target).
find_program(KANETOKI_LRELEASE NAMES lrelease lrelease-qt6 HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}
             /usr/lib/qt6/bin)
find_program(KANETOKI_LUPDATE NAMES lupdate lupdate-qt6 HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}
             /usr/lib/qt6/bin)
kanetoki_require(KANETOKI_LRELEASE "lrelease" qt6-l10n-tools)
kanetoki_require(KANETOKI_LUPDATE "lupdate" qt6-l10n-tools)
