# One GoogleTest executable per area; ctest runs it natively or, in the
# Windows build, through the emulator (Wine).
#   SERIAL  the tests open windows on the shared display, where activation and
#           keyboard focus are one per desktop: they run one at a time.
include(GoogleTest)

function(stakecalc_add_test name)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial})
endfunction()
