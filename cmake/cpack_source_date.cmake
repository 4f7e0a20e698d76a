# Read by cpack before it packs. The ZIP's entries take the time of the last
# commit, or SOURCE_DATE_EPOCH where the caller has set it; the repacking
# after the packing (cpack_sorted_zip.cmake) gives it to them. While cpack
# installs, strip writes SOURCE_DATE_EPOCH into the PE header as its time
# stamp: 0 there means none.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_STAKECALC_ZIP_TIME "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(
    COMMAND git -C "${CPACK_STAKECALC_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE CPACK_STAKECALC_ZIP_TIME
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_status
    ERROR_QUIET)
  if(NOT git_status EQUAL 0 OR NOT CPACK_STAKECALC_ZIP_TIME MATCHES "^[0-9]+$")
    message(WARNING "No commit to date the package by: its entries take the files' own times.")
    set(CPACK_STAKECALC_ZIP_TIME "")
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} 0)
