# Installing and packaging. Natively, the programs with their desktop entries,
# icons and manual pages install under a prefix and make a Debian package;
# for Windows, the .exe files and a plain-text guide make a zip.
set(CPACK_PACKAGE_NAME quorlan-utilities)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "maintenance utilities for Quorlan network devices")
set(packaging ${CMAKE_SOURCE_DIR}/packaging)

if(WIN32)
  # CR LF line ends, for Notepad.
  configure_file(${packaging}/windows-guide.txt README.txt @ONLY NEWLINE_STYLE WIN32)
  install(TARGETS ${KELVORY_NAME} zendrel RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
install(TARGETS kelvory zendrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${packaging}/kelvory.desktop ${packaging}/zendrel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The desktop icons are drawn from the pictures of the Windows icon groups.
add_custom_command(OUTPUT kelvory-16.png kelvory-32.png
  COMMAND ${Python3_EXECUTABLE} ${packaging}/icon_png.py ${CMAKE_BINARY_DIR}
  DEPENDS ${packaging}/icon_png.py kelvory/make_icons.py)
# Debian keeps manual pages and changelogs compressed, without a time stamp.
set(compressed)
foreach(file kelvory.1 zendrel.1 changelog)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${packaging}/${file} ${file}
    COMMAND gzip -9nf ${file}
    DEPENDS ${packaging}/${file})
  list(APPEND compressed ${CMAKE_BINARY_DIR}/${file}.gz)
endforeach()
add_custom_target(install_data ALL DEPENDS kelvory-16.png kelvory-32.png ${compressed})

foreach(size 16 32)
  install(FILES ${CMAKE_BINARY_DIR}/kelvory-${size}.png RENAME kelvory.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/kelvory.1.gz ${CMAKE_BINARY_DIR}/zendrel.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorlan utilities maintainers <maintainers@quorlan-utilities.example>")
set(CPACK_PACKAGE_DESCRIPTION "zendrel runs a maintenance command (ver, stats, sockets, hosttab or a
command line of your own) on a Quorlan device over TCP port 513 and shows
its answer. kelvory answers the BOOTP requests of one Quorlan device with
an instruction to store an IP address, or to erase the one it holds.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# setcap gives kelvory the capability for port 67 when the package is installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcap2-bin)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
