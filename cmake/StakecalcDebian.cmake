# The Debian package of the command line, made by `cpack -G DEB` in the
# native build: the program, its man page and bash completion, and the
# copyright file and changelog where Debian keeps them. The user guide and
# the licence as `cmake --install` lays them out stay out of it: the
# copyright file holds the licence.
set(stakecalc_deb_name stakecalc-cli)
set(stakecalc_deb_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${stakecalc_deb_name})
set(stakecalc_deb_dir ${PROJECT_BINARY_DIR}/debian)

# The copyright file in Debian's machine-readable form, the licence's text
# indented as a field's continuation lines ("." for an empty line).
# Its Copyright field holds the notice, so the text starts after it.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE stakecalc_licence_lines)
set(stakecalc_licence_text "")
set(stakecalc_in_text OFF)
foreach(line IN LISTS stakecalc_licence_lines)
  if(NOT stakecalc_in_text)
    if(line MATCHES "^Copyright ")
      set(stakecalc_in_text ON)
    endif()
  elseif(line STREQUAL "")
    if(NOT stakecalc_licence_text STREQUAL "")
      string(APPEND stakecalc_licence_text " .\n")
    endif()
  else()
    string(APPEND stakecalc_licence_text " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^Copyright \\(c\\) " "" stakecalc_copyright_holders "${stakecalc_copyright}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-copyright.in ${stakecalc_deb_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/stakecalc-cli.changelog.in ${stakecalc_deb_dir}/changelog
  @ONLY)

# Debian's policy: man pages and changelogs compressed with gzip -9, and
# without a time stamp (-n) so that two builds give the same bytes.
find_program(STAKECALC_GZIP gzip)
if(STAKECALC_GZIP)
  foreach(file changelog stakecalc-cli.1)
    if(file STREQUAL changelog)
      set(source ${stakecalc_deb_dir}/changelog)
    else()
      set(source ${stakecalc_docs}/${file})
    endif()
    add_custom_command(OUTPUT ${stakecalc_deb_dir}/${file}.gz
      COMMAND ${STAKECALC_GZIP} -9n -c ${source} > ${stakecalc_deb_dir}/${file}.gz
      DEPENDS ${source}
      VERBATIM)
  endforeach()
  add_custom_target(debian_files ALL
    DEPENDS ${stakecalc_deb_dir}/changelog.gz ${stakecalc_deb_dir}/stakecalc-cli.1.gz)
  # Only the package takes these; `cmake --install` leaves them out.
  install(FILES ${stakecalc_deb_dir}/copyright ${stakecalc_deb_dir}/changelog.gz
    DESTINATION ${stakecalc_deb_doc_dir} COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${stakecalc_deb_dir}/stakecalc-cli.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${stakecalc_deb_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the stakecalc authors")
set(CPACK_PACKAGE_CONTACT "the stakecalc authors <stakecalc@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stakes on several runners of one race at tote odds")
# The summary is the synopsis; cpack indents these lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "stakecalc-cli works out, in whole dollars, the stake on each of up to five
runners in one race, what each would return and the profit if it won, and
the total outlay, for a most to stake, a return wanted or a profit wanted.
It reads one sheet from its arguments or one per line in a batch, and
writes a table, batch lines, CSV or JSON Lines.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL cli debian)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
