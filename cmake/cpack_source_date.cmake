# Read by cpack before it packs. The ZIP's entries take the date the build was
# configured with (CMakeLists.txt), or SOURCE_DATE_EPOCH where it is set for
# cpack itself; the repacking after the packing (cpack_sorted_zip.cmake) gives
# it to them. While cpack installs, strip writes SOURCE_DATE_EPOCH into the PE
# header as its time stamp: 0 there means none.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_STAKECALC_ZIP_TIME "$ENV{SOURCE_DATE_EPOCH}")
elseif(CPACK_STAKECALC_ZIP_TIME STREQUAL "")
  message(WARNING "No commit to date the package by: its entries take the files' own times.")
endif()
set(ENV{SOURCE_DATE_EPOCH} 0)
