# What `cmake --install` puts on the system, and the Debian package made of it.
# Included from the top-level CMakeLists.txt once every program target exists.
#
# Only the three programs, their launcher, metadata, icons, manual pages, copyright
# file and changelog are installed: the static libraries, tests, benchmarks and
# hoofmark-screenshot have no install rules.
include(GNUInstallDirs)

set(HOOFMARK_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
set(HOOFMARK_APP_ID io.github.hoofmark.Hoofmark)
set(HOOFMARK_MAINTAINER "Hoofmark developers <hoofmark@users.noreply.github.com>")
set(HOOFMARK_HOMEPAGE https://github.com/hoofmark/hoofmark)
# Files made from the sources at configure and build time; never in the tree.
set(HOOFMARK_MADE_DIR ${PROJECT_BINARY_DIR}/dist)
# Debian's place for a package's copyright file and changelog.
set(HOOFMARK_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/hoofmark)
find_program(HOOFMARK_GZIP gzip REQUIRED)

# What the build compresses, for the target below.
set(HOOFMARK_COMPRESSED "")

# Installs dist/man/PAGE.1 as PAGE.1.gz, compressed at build time.
function(hoofmark_install_man_page page)
  set(source ${HOOFMARK_DIST_DIR}/man/${page}.1)
  set(made ${HOOFMARK_MADE_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${made}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HOOFMARK_MADE_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DGZIP=${HOOFMARK_GZIP} -DINPUT=${source} -DOUTPUT=${made}
      -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
    COMMENT "Compressing the manual page ${page}.1"
    VERBATIM)
  install(FILES ${made} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(HOOFMARK_COMPRESSED ${HOOFMARK_COMPRESSED} ${made} PARENT_SCOPE)
endfunction()

# Folders made by the install are 755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Windows: a ZIP with the programs, README and licences in its top folder, and an
# installer made with NSIS (`cpack -G ZIP` and `cpack -G NSIS` in the build
# folder make hoofmark-VERSION-windows-x64.zip and hoofmark-VERSION-setup.exe;
# hoofmark-cli-VERSION-windows-x64.zip without the window). Qt is linked into
# hoofmark.exe: its licence notice, the LGPL and GPL texts and Debian's
# copyright file of qt6-base go with it.
if(WIN32)
  foreach(program hoofmark hoofmark-cli)
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION .)
    endif()
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  set(runtime_copyright /usr/share/doc/mingw-w64-common/copyright)
  if(EXISTS ${runtime_copyright})
    install(FILES ${runtime_copyright} DESTINATION . RENAME MINGW-W64-COPYRIGHT.txt)
  endif()
  if(TARGET hoofmark)
    install(FILES ${PROJECT_SOURCE_DIR}/dist/windows/QT-NOTICE.txt DESTINATION .)
    install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION . RENAME LGPL-3.txt)
    install(FILES /usr/share/common-licenses/GPL-3 DESTINATION . RENAME GPL-3.txt)
    install(FILES /usr/share/doc/qt6-base-dev/copyright DESTINATION . RENAME QT-COPYRIGHT.txt)
    set(CPACK_PACKAGE_NAME hoofmark)
    set(CPACK_GENERATOR ZIP NSIS)
  else()
    set(CPACK_PACKAGE_NAME hoofmark-cli)
    set(CPACK_GENERATOR ZIP)
  endif()
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "Hoofmark developers")
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
  set(CPACK_STRIP_FILES ON)
  # The installer: Program Files\Hoofmark, a Start menu entry, an uninstaller
  # that Apps & features lists, the licence shown first. Silent with /S.
  # A 64-bit installer (NSIS's amd64 stubs), for a 64-bit program.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Hoofmark)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Hoofmark)
  set(CPACK_PACKAGE_EXECUTABLES hoofmark Hoofmark)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_NSIS_DISPLAY_NAME Hoofmark)
  set(CPACK_NSIS_PACKAGE_NAME Hoofmark)
  set(CPACK_NSIS_INSTALLED_ICON_NAME hoofmark.exe)
  set(CPACK_NSIS_URL_INFO_ABOUT ${HOOFMARK_HOMEPAGE})
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  if(HOOFMARK_WINDOWS_ICON)
    set(CPACK_NSIS_MUI_ICON ${HOOFMARK_WINDOWS_ICON})
    set(CPACK_NSIS_MUI_UNIICON ${HOOFMARK_WINDOWS_ICON})
  endif()
  # Each kind its own file name: the installer hoofmark-VERSION-setup.exe.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackWindows.cmake.in
    ${PROJECT_BINARY_DIR}/CPackWindows.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackWindows.cmake)
  include(CPack)
  return()
endif()

# The window and the command line are built only with HOOFMARK_BUILD_APP.
if(TARGET hoofmark)
  install(TARGETS hoofmark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${HOOFMARK_DIST_DIR}/${HOOFMARK_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${HOOFMARK_DIST_DIR}/${HOOFMARK_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${HOOFMARK_DIST_DIR}/hoofmark.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # Rendered from hoofmark.svg with rsvg-convert and kept in the tree.
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${HOOFMARK_DIST_DIR}/icons/hicolor/${size}x${size}/apps/hoofmark.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  hoofmark_install_man_page(hoofmark)
endif()
if(TARGET hoofmark-cli)
  install(TARGETS hoofmark-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  hoofmark_install_man_page(hoofmark-cli)
endif()
if(TARGET hoofmark-gameserver)
  install(TARGETS hoofmark-gameserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  hoofmark_install_man_page(hoofmark-gameserver)
endif()

# The copyright file, in Debian's machine-readable format, made at configure time
# from dist/copyright.in and LICENSE: the licence's notice line gives the
# Copyright field, the text under it the Expat licence's paragraph.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence text")
endif()
set(HOOFMARK_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence_text)
# Each line indented by a blank, each empty line a lone full stop.
string(REPLACE "\n" "\n " licence_text " ${licence_text}")
string(REPLACE "\n \n" "\n .\n" HOOFMARK_LICENSE_TEXT "${licence_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${HOOFMARK_DIST_DIR}/copyright.in ${HOOFMARK_MADE_DIR}/copyright @ONLY)
install(FILES ${HOOFMARK_MADE_DIR}/copyright DESTINATION ${HOOFMARK_PACKAGE_DOC_DIR})

# The changelog, in Debian's format, made at build time from CHANGELOG.md and
# compressed. Hoofmark is its own upstream (a native package), so it is
# changelog.gz, not changelog.Debian.gz.
add_custom_command(OUTPUT ${HOOFMARK_MADE_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md
    -DOUTPUT=${HOOFMARK_MADE_DIR}/changelog -DPACKAGE=hoofmark -DVERSION=${PROJECT_VERSION}
    -DMAINTAINER=${HOOFMARK_MAINTAINER} -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
  COMMAND ${CMAKE_COMMAND} -DGZIP=${HOOFMARK_GZIP} -DINPUT=${HOOFMARK_MADE_DIR}/changelog
    -DOUTPUT=${HOOFMARK_MADE_DIR}/changelog.gz -P ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    ${PROJECT_SOURCE_DIR}/cmake/Gzip.cmake
  COMMENT "Making the Debian changelog from CHANGELOG.md"
  VERBATIM)
install(FILES ${HOOFMARK_MADE_DIR}/changelog.gz DESTINATION ${HOOFMARK_PACKAGE_DOC_DIR})
list(APPEND HOOFMARK_COMPRESSED ${HOOFMARK_MADE_DIR}/changelog.gz)

# Built with everything else, so that an install finds them.
add_custom_target(hoofmark_package_files ALL DEPENDS ${HOOFMARK_COMPRESSED})

# `cmake --build build --target package`, or `cpack -G DEB` in the build folder,
# makes hoofmark_VERSION_ARCH.deb. dpkg-shlibdeps (Debian's dpkg-dev) works out
# the libraries it depends on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoofmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hoofmark developers")
set(CPACK_PACKAGE_CONTACT ${HOOFMARK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "find the graded stakes races and winners of an online racing game")
# The DEB generator installs under /usr by itself; CPACK_PACKAGING_INSTALL_PREFIX
# is left unset, since set here it would also put the source package's files
# under usr/.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HOOFMARK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${HOOFMARK_HOMEPAGE})
# A tool for a game's players, not a game: Debian's games section is for games,
# installed in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY above this as the first line, and
# indents each line by a blank and turns an empty one into " .": keep the lines
# under 80 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Hoofmark is for players of an online thoroughbred racing game who follow its
graded stakes races. For a range of game weeks it fetches each week's race list
from the game's web server, keeps the G1, G2 and G3 races, joins them with the
week's results file and lists them in a grid: every graded race, the G1 races
only, or those of one track, one horse or one race name. The rows can be
sorted, copied and saved as CSV, and the winner's page opened in the browser.

The package holds the window (hoofmark), the same searches on the command line
for scripts (hoofmark-cli) and a stand-in game server for demos and tests
(hoofmark-gameserver).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# View Horse opens the winner's page with xdg-open. The window's captions are
# laid out for a font as wide as Liberation Sans, which it asks for first.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# `package_source`: the tracked sources, without build folders.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/weekpage\\\\.txt$")

include(CPack)
