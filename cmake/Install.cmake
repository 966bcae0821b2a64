# SPDX-FileCopyrightText: 2026 The Kanetoki developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where: the three programs, their icons, desktop and autostart
# entries, the AppStream metainfo and the man pages. Included at the end of the root CMakeLists.txt,
# after the programs' own folders, which define their targets.
include(GNUInstallDirs)

set(KANETOKI_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(KANETOKI_DATA_BUILD_DIR ${PROJECT_BINARY_DIR}/data)
set(KANETOKI_ICON_SIZES 16 22 24 32 48 64 128 256)

set(KANETOKI_PROGRAMS kotodoke yoteicho kanetoki-say)
install(TARGETS ${KANETOKI_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Icons: the SVG is the source; the PNG sizes for desktops and panels that do not scale SVGs are
# rendered from it at build time.
find_program(RSVG_CONVERT rsvg-convert)
kanetoki_require(RSVG_CONVERT "rsvg-convert (renders the icon's PNG sizes)" librsvg2-bin)
find_program(GZIP_PROGRAM gzip)
kanetoki_require(GZIP_PROGRAM "gzip (compresses the man pages)" gzip)

set(icon_svg ${KANETOKI_DATA_DIR}/icons/kanetoki.svg)
set(icon_pngs)
foreach(size IN LISTS KANETOKI_ICON_SIZES)
    set(png ${KANETOKI_DATA_BUILD_DIR}/icons/${size}x${size}/kanetoki.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KANETOKI_DATA_BUILD_DIR}/icons/${size}x${size}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${icon_svg}
        DEPENDS ${icon_svg}
        COMMENT "Rendering the ${size}x${size} icon"
        VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Man pages, compressed as Debian ships them (-n: no time stamp, so builds are reproducible).
set(man_pages)
foreach(program IN LISTS KANETOKI_PROGRAMS)
    set(page ${KANETOKI_DATA_BUILD_DIR}/man/${program}.1)
    set(gz ${page}.gz)
    configure_file(${KANETOKI_DATA_DIR}/man/${program}.1 ${page} @ONLY)
    add_custom_command(OUTPUT ${gz}
        COMMAND ${GZIP_PROGRAM} -9 -n -c ${page} > ${gz}
        DEPENDS ${page} ${KANETOKI_DATA_DIR}/man/${program}.1
        COMMENT "Compressing the man page ${program}.1")
    list(APPEND man_pages ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

add_custom_target(kanetoki_data ALL DEPENDS ${icon_pngs} ${man_pages})

configure_file(${KANETOKI_DATA_DIR}/org.kanetoki.Kotodoke.metainfo.xml
               ${KANETOKI_DATA_BUILD_DIR}/org.kanetoki.Kotodoke.metainfo.xml @ONLY)
install(FILES ${KANETOKI_DATA_BUILD_DIR}/org.kanetoki.Kotodoke.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${KANETOKI_DATA_DIR}/org.kanetoki.Kotodoke.desktop ${KANETOKI_DATA_DIR}/org.kanetoki.Yoteicho.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The autostart entry goes where desktop sessions look for it. For the system prefix that is
# /etc/xdg/autostart, not /usr/etc; for any other prefix it stays inside the prefix, so an install
# into a scratch directory never writes to /etc. Decided at install time, because
# `cmake --install --prefix` and CPack both choose the prefix after configuring.
set(autostart_src ${KANETOKI_DATA_DIR}/kotodoke-autostart.desktop)
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" OR CMAKE_INSTALL_PREFIX STREQUAL \"/\")
        set(kanetoki_autostart_dir /etc/xdg/autostart)
    else()
        set(kanetoki_autostart_dir \"\${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart\")
    endif()
    file(INSTALL DESTINATION \"\${kanetoki_autostart_dir}\" TYPE FILE
         RENAME org.kanetoki.Kotodoke.desktop FILES \"${autostart_src}\")
")

# MeCab reads naist-jdic (Debian's open-jtalk-mecab-naist-jdic) only through a directory with a
# dicrc, which that package does not ship. The speech engine takes one from
# <datadir>/kanetoki/naist-jdic when it is there, and otherwise writes its own into each user's
# cache. An installed one spares every user that: the dicrc and links to the dictionary's files.
# Without naist-jdic installed the links dangle and the engine falls back to ipadic.
set(naist_dir /var/lib/mecab/dic/open-jtalk/naist-jdic)
set(naist_files char.bin matrix.bin sys.dic unk.dic left-id.def right-id.def pos-id.def rewrite.def)
install(FILES ${KANETOKI_DATA_DIR}/mecab/dicrc DESTINATION ${CMAKE_INSTALL_DATADIR}/kanetoki/naist-jdic)
install(CODE "
    set(kanetoki_naist \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/kanetoki/naist-jdic\")
    foreach(f ${naist_files})
        message(STATUS \"Linking: \${kanetoki_naist}/\${f} -> ${naist_dir}/\${f}\")
        file(REMOVE \"\${kanetoki_naist}/\${f}\")
        file(CREATE_LINK \"${naist_dir}/\${f}\" \"\${kanetoki_naist}/\${f}\" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/kanetoki/naist-jdic/\${f}\")
    endforeach()
")
