# One GoogleTest executable per area; ctest runs it natively or, in the
# Windows build, through the emulator (Wine).
#   SERIAL      the tests open windows on the shared display, where activation
#               and keyboard focus are one per desktop: they run one at a time.
#   TIMEOUT s   per test (default 300).
#   LABELS ...  ctest labels, for runs that pick tests by label.
include(GoogleTest)

function(stakecalc_add_test name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(properties TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${ARG_SERIAL})
  if(ARG_LABELS)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
