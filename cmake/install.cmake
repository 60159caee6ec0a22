# Installation and the Debian package.
#
#   bin/valm                  the launcher: prepares the user's program directory
#                             and starts the program in it
#   bin/valm-project          the projection as CSV (installed by tools/project)
#   share/valm/               the distributed files, the own pictures and the words
#                             (platform/distributed_files.h)
#   share/valm/es/            the Spanish edition's own files: all but the
#                             program and the distributed settings
#   share/man/man1/           valm.1, valm-project.1
#
# The programs find share/valm relative to their own place first, so a
# prefix can be moved. For the package, configure with the prefix it
# installs to (-DCMAKE_INSTALL_PREFIX=/usr): the package uses that prefix,
# so the configured fall-back paths compiled into the programs hold too.
include(GNUInstallDirs)

set(VALM_SHARE_DESTINATION ${CMAKE_INSTALL_DATADIR}/valm)

install(TARGETS valm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The distributed files and the words file by the names the programs use.
# The program itself is a target; the others are data files beside it, and
# all but the distributed settings are each edition's own.
set(header ${CMAKE_SOURCE_DIR}/platform/distributed_files.h)
file(STRINGS ${header} listed REGEX "^    \"[A-Z.]+\"[,;]$")
file(STRINGS ${header} program REGEX "kProgramFile = \"")
file(STRINGS ${header} settings REGEX "kSettingsFile = \"")
string(REGEX REPLACE ".*\"([A-Z.]+)\".*" "\\1" program "${program}")
string(REGEX REPLACE ".*\"([A-Z.]+)\".*" "\\1" settings "${settings}")
set(VALM_DATA_FILES)
set(VALM_EDITION_FILE_NAMES)
foreach(line ${listed})
  string(REGEX REPLACE "^    \"([A-Z.]+)\"[,;]$" "\\1" name "${line}")
  if(NOT name STREQUAL program)
    list(APPEND VALM_DATA_FILES ${VALM_RUN_DIR}/${name})
    if(NOT name STREQUAL settings)
      list(APPEND VALM_EDITION_FILE_NAMES ${name})
    endif()
  endif()
endforeach()
list(LENGTH VALM_EDITION_FILE_NAMES edition_file_count)
if(NOT edition_file_count EQUAL 5)
  message(FATAL_ERROR "${header} no longer names its files one a line")
endif()
install(TARGETS valm_program RUNTIME DESTINATION ${VALM_SHARE_DESTINATION})
install(FILES ${VALM_DATA_FILES} DESTINATION ${VALM_SHARE_DESTINATION})
# Another edition's own files in share/valm/LANGUAGE/; the program and the
# distributed settings are the same for all.
foreach(lang ${VALM_LANGUAGES})
  if(NOT lang STREQUAL "en")
    set(edition_files)
    foreach(name ${VALM_EDITION_FILE_NAMES})
      list(APPEND edition_files ${VALM_RUN_${lang}}/${name})
    endforeach()
    install(FILES ${edition_files} DESTINATION ${VALM_SHARE_DESTINATION}/${lang})
  endif()
endforeach()

# Manual pages, compressed as Debian's policy has them.
find_program(VALM_GZIP gzip REQUIRED)
set(VALM_MAN_PAGES valm.1 valm-project.1)
set(VALM_MAN_OUTPUTS)
foreach(page ${VALM_MAN_PAGES})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${VALM_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/man/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND VALM_MAN_OUTPUTS ${compressed})
endforeach()
add_custom_target(valm_man_pages ALL DEPENDS ${VALM_MAN_OUTPUTS})
install(FILES ${VALM_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME valm)
set(CPACK_PACKAGE_VENDOR "VALM")
set(CPACK_PACKAGE_CONTACT "VALM maintainers <valm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu-driven education program about HIV and epidemic growth")
set(CPACK_PACKAGE_DESCRIPTION
    "A public-health education program about HIV in an 80x25 colour text screen,\n"
    "running in a terminal: pages of information in ten topics, a 101-year\n"
    "projection of the epidemic in one population with editable scenarios and\n"
    "interventions, a doubling calculator, and valm-project, which prints a\n"
    "projection as CSV.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The runtime dependencies (libc6, libstdc++6, libgcc-s1, libtinfo6, libpng16-16) as
# dpkg-shlibdeps reads them from the binaries; without it, named by hand.
find_program(VALM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VALM_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libtinfo6, libpng16-16, zlib1g")
endif()
include(CPack)
