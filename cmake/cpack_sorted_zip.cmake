# Run by cpack after it has packed: packs the ZIP again with its entries in
# sorted order (cpack takes them in the order the file system lists them,
# which differs from one file system to another) and with the time that
# cpack_source_date.cmake chose.
if(CPACK_STAKECALC_ZIP_TIME STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_STAKECALC_ZIP_TIME}")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${CPACK_TOPLEVEL_DIRECTORY}"
    "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(SORT entries)
  file(REMOVE "${package}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${package}" --format=zip -- ${entries}
    WORKING_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Packing ${package} again in sorted order failed")
  endif()
endforeach()
