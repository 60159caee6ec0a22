# Installation and the Debian package.
#
#   bin/valm                  the launcher: prepares the user's program directory
#                             and starts the program in it
#   bin/valm-project          the projection as CSV (installed by tools/project)
#   share/valm/               the distributed files: VALMOR.EXE, VALMOR.HET,
#                             VALMOWN.HET (the chart's pictures), VALMOR.SCR,
#                             VALMOR.DTA, VALMREAD.ME, VALMOR.MSG
#   share/valm/es/            the Spanish edition's VALMOR.HET, VALMOWN.HET,
#                             VALMOR.SCR, VALMREAD.ME and VALMOR.MSG
#   share/man/man1/           valm.1, valm-project.1
#
# The programs find share/valm relative to their own place first, so a
# prefix can be moved. For the package, configure with the prefix it
# installs to (-DCMAKE_INSTALL_PREFIX=/usr): the package uses that prefix,
# so the configured fall-back paths compiled into the programs hold too.
include(GNUInstallDirs)

set(VALM_SHARE_DESTINATION ${CMAKE_INSTALL_DATADIR}/valm)

install(TARGETS valm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS valm_program RUNTIME DESTINATION ${VALM_SHARE_DESTINATION})
install(FILES ${VALM_RUN_DIR}/VALMOR.HET ${VALM_RUN_DIR}/VALMOWN.HET ${VALM_RUN_DIR}/VALMOR.SCR
              ${VALM_RUN_DIR}/VALMOR.DTA
              ${VALM_RUN_DIR}/VALMREAD.ME ${VALM_RUN_DIR}/VALMOR.MSG
        DESTINATION ${VALM_SHARE_DESTINATION})
# Another edition's own files in share/valm/LANGUAGE/; the program and the
# distributed settings are the same for all.
foreach(lang ${VALM_LANGUAGES})
  if(NOT lang STREQUAL "en")
    install(FILES ${VALM_RUN_${lang}}/VALMOR.HET ${VALM_RUN_${lang}}/VALMOWN.HET
                  ${VALM_RUN_${lang}}/VALMOR.SCR
                  ${VALM_RUN_${lang}}/VALMREAD.ME ${VALM_RUN_${lang}}/VALMOR.MSG
            DESTINATION ${VALM_SHARE_DESTINATION}/${lang})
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
