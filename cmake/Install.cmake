# Installation: `cmake --install build [--prefix DIR]` puts the programs into
# <prefix>/bin and their read-only data into <prefix>/share/fabrello, where the
# programs find it (shell/ProgramLayout.h); each user's own files go to the XDG
# base directories at run time. `cpack -G DEB` (in the build folder) packs the
# same tree into fabrello_<version>_<arch>.deb for /usr.
include(GNUInstallDirs)

set(FABRELLO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/fabrello)
# The programs find the data from their own folder, so the installation can
# live under any prefix.
file(RELATIVE_PATH FABRELLO_DATA_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${FABRELLO_INSTALL_DATADIR})
if(TARGET fabrello_shell)
  target_compile_definitions(fabrello_shell PRIVATE FABRELLO_DATA_FROM_BIN="${FABRELLO_DATA_FROM_BIN}")
endif()

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

foreach(program fabrello fabrello-cli Ethernet_Update fabrello-device)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(res ${CMAKE_SOURCE_DIR}/resources)
install(DIRECTORY ${res}/LANGUAGE ${res}/CAT_EnOcean ${res}/PROJECTS
  DESTINATION ${FABRELLO_INSTALL_DATADIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  REGEX "/\\.[^/]*$" EXCLUDE)
if(TARGET sim_firmware)
  install(FILES ${FABRELLO_STAGE_DIR}/MASTER/SimZRC.sim DESTINATION ${FABRELLO_INSTALL_DATADIR}/MASTER)
endif()

# The desktop's view of the program: entry, icons at the hicolor sizes, AppStream metainfo.
install(FILES ${res}/desktop/fabrello.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${res}/desktop/example.corvane.Fabrello.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${res}/icons/${size}x${size}/fabrello.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages, compressed as Debian installs them.
find_program(FABRELLO_GZIP gzip REQUIRED)
set(man_pages)
foreach(page fabrello fabrello-cli Ethernet_Update fabrello-device)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${FABRELLO_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/doc/man/${page}.1 > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/man/${page}.1
    COMMENT "Compressing the manual page ${page}.1")
  list(APPEND man_pages ${out})
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${FABRELLO_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/debian/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
add_custom_target(install_docs ALL DEPENDS ${man_pages} ${changelog})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${changelog}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fabrello)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fabrello)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "Corvane <support@corvane.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of the EnOcean / MQTT - Converter")
# CPack puts the summary on the Description line and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Fabrello configures the EnOcean / MQTT - Converter, a device that receives
EnOcean radio telegrams, decodes them into a data array and publishes the
values to an MQTT broker. A wizard leads through the configuration: the
device's communication parameters, the EnOcean devices and their variables,
the MQTT topics, and the update of the device over the network.

The package holds the window program fabrello, the command-line program
fabrello-cli, the updater Ethernet_Update and a simulated converter,
fabrello-device.")
# The window needs a Qt platform plugin, which Qt loads at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.corvane.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened at run time by the version check, and the echo check may
# fall back on the ping program: dpkg-shlibdeps sees neither.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcurl4, iputils-ping")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
