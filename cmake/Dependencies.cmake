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

find_path(MECAB_INCLUDE_DIR mecab.h)
find_library(MECAB_LIBRARY mecab)
kanetoki_require(MECAB_LIBRARY "MeCab" libmecab-dev)
kanetoki_require(MECAB_INCLUDE_DIR "MeCab headers" libmecab-dev)
add_library(Kanetoki::MeCab UNKNOWN IMPORTED)
set_target_properties(Kanetoki::MeCab PROPERTIES IMPORTED_LOCATION ${MECAB_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${MECAB_INCLUDE_DIR})

find_path(ESPEAK_NG_INCLUDE_DIR espeak-ng/speak_lib.h)
find_library(ESPEAK_NG_LIBRARY espeak-ng)
kanetoki_require(ESPEAK_NG_LIBRARY "espeak-ng" libespeak-ng-dev)
kanetoki_require(ESPEAK_NG_INCLUDE_DIR "espeak-ng headers" libespeak-ng-dev)
add_library(Kanetoki::EspeakNg UNKNOWN IMPORTED)
set_target_properties(Kanetoki::EspeakNg PROPERTIES IMPORTED_LOCATION ${ESPEAK_NG_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${ESPEAK_NG_INCLUDE_DIR})

find_path(HTS_ENGINE_INCLUDE_DIR HTS_engine.h)
find_library(HTS_ENGINE_LIBRARY HTSEngine)
kanetoki_require(HTS_ENGINE_LIBRARY "libhtsengine" libhtsengine-dev)
kanetoki_require(HTS_ENGINE_INCLUDE_DIR "libhtsengine headers" libhtsengine-dev)
add_library(Kanetoki::HtsEngine UNKNOWN IMPORTED)
set_target_properties(Kanetoki::HtsEngine PROPERTIES IMPORTED_LOCATION ${HTS_ENGINE_LIBRARY}
                      INTERFACE_INCLUDE_DIRECTORIES ${HTS_ENGINE_INCLUDE_DIR} INTERFACE_LINK_LIBRARIES m)

# The sound output on Linux: libpulse-simple talks to PulseAudio or PipeWire's pulse server.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(PULSE_SIMPLE QUIET IMPORTED_TARGET GLOBAL libpulse-simple)
endif()
kanetoki_require(PULSE_SIMPLE_FOUND "libpulse-simple" libpulse-dev)
add_library(Kanetoki::PulseSimple ALIAS PkgConfig::PULSE_SIMPLE)
