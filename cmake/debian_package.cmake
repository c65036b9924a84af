# The Debian package: `cpack -G DEB` in a build directory (scripts/package.sh does it all)
# gives zentrel-setup_3.04-1_<architecture>.deb with the stripped program in /usr/bin, the
# compressed manual page, the bash completion, the copyright file and the changelog; its
# Depends come from the libraries the program links (dpkg-shlibdeps).

# Compressed with the highest level and without a name or time stamp, as Debian wants them,
# so that the same sources give the same package.
function(zentrel_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
zentrel_gzip(${CMAKE_CURRENT_SOURCE_DIR}/man/zentrel-setup.1 ${CMAKE_CURRENT_BINARY_DIR}/zentrel-setup.1.gz)
zentrel_gzip(${CMAKE_CURRENT_SOURCE_DIR}/package/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
add_custom_target(compressed_docs ALL DEPENDS
  ${CMAKE_CURRENT_BINARY_DIR}/zentrel-setup.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)

set(zentrel_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/zentrel-setup)
install(TARGETS zentrel-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program is installed stripped, by `cmake --install` as in the package, of its symbols
# and of the sections a program does not need at run time.
install(CODE "
  if(\"${CMAKE_STRIP}\" STREQUAL \"\")
    message(FATAL_ERROR \"no strip program was found to install zentrel-setup stripped\")
  endif()
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zentrel-setup\"
    RESULT_VARIABLE status)
  if(status)
    message(FATAL_ERROR \"stripping zentrel-setup failed\")
  endif()")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zentrel-setup.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES package/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
  DESTINATION ${zentrel_docdir})
# Where the bash-completion package looks for a command's completion, by the command's name.
install(FILES completion/zentrel-setup.bash
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME zentrel-setup)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentrel-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Zentrel setup developers")
set(CPACK_PACKAGE_CONTACT "Zentrel setup developers <zentrel-setup@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-up program of the Zentrel BBS door")
set(CPACK_PACKAGE_DESCRIPTION
  "zentrel-setup edits ZENTREL.CFG, the configuration file of the Zentrel door
for RA bulletin-board systems, in a text-mode dialog program: time slots,
the paths of the RA files and of the mailer, errorlevels for each
connection speed and the door's switches. It runs in any terminal of at
least 80 x 25 that terminfo knows, with keyboard and mouse.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
