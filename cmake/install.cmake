# Installing (cmake --install) and the Debian package (cpack -G DEB).
#   bin/                       gigwright and its companion programs, side by side
#   share/gigwright/           the shipped data: layouts, table and index metadata, the
#                              stored-procedure file, the manual, the release notes
#   share/applications/        the desktop entry
#   share/icons/hicolor/       the program's icon, as SVG and as PNGs drawn from it at build time
#   share/metainfo/            the AppStream entry
# Nothing else is installed: test programs, helpers of tests, benchmarks and the build's own tools
# have no install rule.

include(GNUInstallDirs)

set(GW_APP_ID example.gigwright.Gigwright)
set(GW_INSTALLED_PROGRAMS gigwright sendmod safecopy tablemend layoutdraw)
set(GW_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/gigwright)
set(GW_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING
    "The program's licence as an SPDX expression, for the AppStream entry")
set(GW_PACKAGE_MAINTAINER "The Gigwright developers <maintainers@gigwright.example>" CACHE STRING
    "The Maintainer field of the Debian package")
# The day of the release in the AppStream entry: the day of the build unless given (string(TIMESTAMP)
# honours SOURCE_DATE_EPOCH, so a reproducible build gives the same day).
if(NOT GW_RELEASE_DATE)
  string(TIMESTAMP GW_RELEASE_DATE "%Y-%m-%d" UTC)
endif()

# Where the installed program finds its shipped data, from the folder of its executable.
file(RELATIVE_PATH gw_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/gigwright)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/shell/installeddata.cpp TARGET_DIRECTORY gw_shell APPEND PROPERTY
             COMPILE_DEFINITIONS GW_INSTALLED_DATA_RELATIVE="${gw_data_from_bin}")

# The desktop entry the program's windows belong to.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/shell/main.cpp TARGET_DIRECTORY gigwright APPEND PROPERTY
             COMPILE_DEFINITIONS GW_DESKTOP_ENTRY="${GW_APP_ID}")

set(gw_resources ${PROJECT_SOURCE_DIR}/resources)
set(gw_desktop ${gw_resources}/desktop)

# The programs.
install(TARGETS ${GW_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped data, laid out as in the working folder (the manual with its layout format reference).
install(DIRECTORY ${gw_resources}/layouts ${gw_resources}/help DESTINATION ${GW_DATA_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/docs/layouts.md DESTINATION ${GW_DATA_DESTINATION}/help
        RENAME layout-format.md)
install(FILES ${gw_resources}/TableMetaData ${gw_resources}/IndexMetaData ${gw_resources}/gengigwrightdb.krt
              ${gw_resources}/release_notes.txt
        DESTINATION ${GW_DATA_DESTINATION})

# The desktop entry and the AppStream entry (its release is this project's version).
install(FILES ${gw_desktop}/${GW_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${gw_desktop}/${GW_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/desktop/${GW_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${GW_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the logo itself, and PNGs of the usual sizes drawn from it with Qt's SVG renderer.
set(gw_logo ${gw_resources}/logo/gigwright.svg)
install(FILES ${gw_logo} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${GW_APP_ID}.svg)
add_executable(gw_svgtopng ${gw_desktop}/svgtopng.cpp)
target_compile_options(gw_svgtopng PRIVATE ${GW_WARNINGS})
target_link_libraries(gw_svgtopng PRIVATE Qt6::Gui Qt6::Svg)
# A tool of the build, kept out of the folder of programs.
set_target_properties(gw_svgtopng PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(gw_icon_pngs)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${GW_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND gw_svgtopng ${gw_logo} ${size} ${png}
    DEPENDS gw_svgtopng ${gw_logo}
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND gw_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(gw_icons ALL DEPENDS ${gw_icon_pngs})

# The Debian package. dpkg-shlibdeps finds the packages of the libraries the programs link; the
# plugins Qt loads at run time (the SQLite driver, the desktop's platform plugin) and the media
# player's decoders are named here, as no linked library tells of them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gigwright)
set(CPACK_PACKAGE_VENDOR "The Gigwright developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://gigwright.example")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "song library and set lists for performing musicians")
# The Description field: the summary above as its first line, then this.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Gigwright keeps a band's song library (catalogue data, lyrics, notes,
chords and tab, linked recordings and sheet music), groups songs and set lists
by act, and composes set lists: the songs of one performance on one date, in
running order. It prints set lists through a preview, saves them as PDF or
mails them, reports what was played when, moves the song list to and from
CSV, and backs up and repairs its data folder.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GW_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The PostgreSQL driver of Qt SQL and pg_dump, for a library on a database server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, postgresql-client, qt6-qpa-plugins")
# Recommended: the media player's decoders, the Wayland platform plugin, opening files in the
# desktop's programs, a font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-wayland, xdg-utils, fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_INSTALL_DIRECTORY gigwright)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
