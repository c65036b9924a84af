# The Debian package: `cpack -G DEB` in a build directory (scripts/package.sh does it all)
# gives zentrel-setup_3.04-1_<architecture>.deb with the program in /usr/bin (its symbols in
# zentrel-setup-dbgsym_3.04-1_<architecture>.ddeb), the compressed manual page, the bash
# completion, the README, NEWS, copyright file and changelog; its Depends come from the
# libraries the program links (dpkg-shlibdeps).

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
# The program goes without the compilers' version strings (.comment), which it does not need
# at run time. Its symbols and debugging information are taken away by the strip below, a
# component of its own, which `cmake --install` runs and the package leaves out: the package
# moves them into zentrel-setup-dbgsym instead.
install(CODE "
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zentrel-setup\"
    RESULT_VARIABLE status)
  if(status)
    message(FATAL_ERROR \"taking the .comment section out of zentrel-setup failed\")
  endif()")
install(CODE "
  if(\"${CMAKE_STRIP}\" STREQUAL \"\")
    message(FATAL_ERROR \"no strip program was found to install zentrel-setup stripped\")
  endif()
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zentrel-setup\"
    RESULT_VARIABLE status)
  if(status)
    message(FATAL_ERROR \"stripping zentrel-setup failed\")
  endif()" COMPONENT strip)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zentrel-setup.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES package/copyright README.md NEWS.md ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
  DESTINATION ${zentrel_docdir})
# Where the bash-completion package looks for a command's completion, by the command's name.
install(FILES completion/zentrel-setup.bash
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME zentrel-setup)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentrel-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Zentrel setup developers")
# The project has no mail address of its own and names no person: the maintainer is the
# developers as a group, at a name under .invalid, which is reserved never to be one.
set(CPACK_PACKAGE_CONTACT "Zentrel setup developers <zentrel-setup@zentrel-setup.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set-up program of the Zentrel BBS door")
set(CPACK_PACKAGE_DESCRIPTION
  "zentrel-setup edits ZENTREL.CFG, the configuration file of the Zentrel door
for RA bulletin-board systems, in a text-mode dialog program: time slots,
the paths of the RA files and of the mailer, errorlevels for each
connection speed and the door's switches. It runs in any terminal of at
least 80 x 24 that terminfo knows, with keyboard and mouse, and has
commands that show, get, set and check the settings from scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Every component but the strip: the symbols go into the -dbgsym package (a .ddeb beside
# the .deb, with the debugging information under /usr/lib/debug/.build-id/), the program
# in the package is stripped of them and points to that file.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};zentrel-setup;Unspecified;/")
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})
# The package's architecture is the one the compiler builds for (arm64 from
# aarch64-linux-gnu-g++), which is the build machine's unless it cross-compiles.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
  OUTPUT_VARIABLE zentrel_target OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND dpkg-architecture -t ${zentrel_target} -qDEB_HOST_ARCH
  OUTPUT_VARIABLE zentrel_deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
  RESULT_VARIABLE zentrel_deb_arch_status)
if(zentrel_deb_arch_status EQUAL 0 AND zentrel_deb_arch)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${zentrel_deb_arch})
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
