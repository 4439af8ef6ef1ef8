# What `cmake --install` puts on the system, and the Debian package made of it.
# Included from the top-level CMakeLists.txt once every program target exists.
#
# Only the three programs, their launcher, metadata, icons and manual pages are
# installed: the static libraries, tests, benchmarks and hoofmark-screenshot have no
# install rules.
include(GNUInstallDirs)

set(HOOFMARK_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
set(HOOFMARK_APP_ID io.github.hoofmark.Hoofmark)

# Folders made by the install are 755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Windows: a ZIP with the programs, README and licence in its top folder
# (`cpack -G ZIP` in the build folder makes hoofmark-cli-VERSION-windows-x64.zip,
# or hoofmark-VERSION-windows-x64.zip with the window, whose Qt DLLs windeployqt
# adds: app/CMakeLists.txt).
if(WIN32)
  foreach(program hoofmark hoofmark-cli)
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION .)
    endif()
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
  if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
  endif()
  if(TARGET hoofmark)
    set(CPACK_PACKAGE_NAME hoofmark)
  else()
    set(CPACK_PACKAGE_NAME hoofmark-cli)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-x64)
  set(CPACK_STRIP_FILES ON)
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
endif()
if(TARGET hoofmark-cli)
  install(TARGETS hoofmark-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${HOOFMARK_DIST_DIR}/man/hoofmark-cli.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(TARGET hoofmark-gameserver)
  install(TARGETS hoofmark-gameserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${HOOFMARK_DIST_DIR}/man/hoofmark-gameserver.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# `cmake --build build --target package`, or `cpack -G DEB` in the build folder,
# makes hoofmark_VERSION_ARCH.deb. dpkg-shlibdeps (Debian's dpkg-dev) works out
# the libraries it depends on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hoofmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hoofmark developers")
set(CPACK_PACKAGE_CONTACT "Hoofmark developers <hoofmark@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "graded stakes races of an online thoroughbred racing game")
# The DEB generator installs under /usr by itself; CPACK_PACKAGING_INSTALL_PREFIX
# is left unset, since set here it would also put the source package's files
# under usr/.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Hoofmark developers <hoofmark@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY above this as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Hoofmark fetches the race list of each week of a range of game weeks from the
game's web server, keeps the graded stakes races, joins them with the week's
results file and lists them in a grid, searched by grade, track, horse or race
name. The package holds the window (hoofmark), the same searches on the command
line (hoofmark-cli) and a stand-in game server for demos (hoofmark-gameserver).")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# View Horse opens the winner's page with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# `package_source`: the tracked sources, without build folders.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/weekpage\\\\.txt$")

include(CPack)
