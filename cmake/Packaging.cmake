# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package (`make deb`, or `cpack -G DEB` in a build directory): kanetoki_<version>_<arch>.deb
# holding what cmake/Install.cmake installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kanetoki)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kanetoki")
set(KANETOKI_PACKAGE_MAINTAINER "The Kanetoki project <maintainers@kanetoki.invalid>"
    CACHE STRING "Maintainer field of the Debian package: name <mail>")
set(CPACK_PACKAGE_CONTACT "${KANETOKI_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese talking alarm for the desktop")
# Lines under 80 columns, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "Kotodoke sits in the tray. When an alarm's minute comes it covers the\n"
    "screen in black, shows the message in large white letters and speaks it\n"
    "in Japanese. With the hour signal on it also announces every full hour.\n"
    "Yoteicho edits the same alarm list on its own. kanetoki-say speaks a\n"
    "text, or prints its reading, with the same voice.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})

# Installed with DESTDIR and the real prefix, so the install rules see /usr and the autostart entry
# lands in /etc/xdg/autostart rather than /usr/etc.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
# The package carries the programs without their debug information, as Debian's do.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kanetoki_0.1.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_NAME kanetoki)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# Libraries come from dpkg-shlibdeps. What the programs load by name at run time it cannot see:
# the MeCab dictionary, the espeak-ng voice data, the Japanese font, and Qt's platform plugins
# (xcb, and wayland for a Wayland session without XWayland), without which no window or tray icon
# appears.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libhtsengine1, open-jtalk-mecab-naist-jdic | mecab-ipadic-utf8, espeak-ng-data, fonts-ipafont-gothic, qt6-qpa-plugins, qt6-wayland")
# The natural voice is in Debian's contrib component: without it Kotodoke speaks with espeak-ng, and
# says once on stderr which package would bring it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hts-voice-nitech-jp-atr503-m001, fonts-noto-color-emoji, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-frontend-qt6, fonts-noto-cjk")

# The autostart entry is a conffile: a user's edit of it (Hidden=true) survives upgrades, and purge
# removes it.
set(kanetoki_conffiles ${PROJECT_BINARY_DIR}/packaging/conffiles)
file(WRITE ${kanetoki_conffiles} "/etc/xdg/autostart/org.kanetoki.Kotodoke.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${kanetoki_conffiles})

# Debian wants the package's changelog in its doc directory. Only the package gets it: the install
# of the system prefix (/usr, as CPack installs) adds it, any other prefix does not.
string(TIMESTAMP KANETOKI_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC) # honours SOURCE_DATE_EPOCH
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
set(changelog_gz ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog.Debian > ${changelog_gz}
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian ${PROJECT_SOURCE_DIR}/data/debian/changelog.in
    COMMENT "Compressing the Debian changelog")
add_custom_target(kanetoki_debian_changelog ALL DEPENDS ${changelog_gz})
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/kanetoki\" TYPE FILE FILES \"${changelog_gz}\")
    endif()
")

# The copyright file in Debian's machine-readable format, and the package's own Installed-Size.
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/kanetoki\" TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/data/debian/copyright\")
    endif()
")
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebInstalledSize.cmake)
set(CPACK_PACKAGE_LICENSE GPL-3.0-or-later)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)

# `package_source`: the tree without build directories and version control.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME kanetoki-${PROJECT_VERSION})
# CPack writes these into a CMake file of its own, so each backslash of the regular expression is doubled twice.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/\\\\.cache/" "\\\\.user$")

include(CPack)
