# Read by ctest before it runs anything (the TEST_INCLUDE_FILES of Tests/): one ctest test per test
# suite of `program`, running the suite's tests in one process. Set by the includer: `program`, the
# test program's path.
execute_process(COMMAND "${program}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  # A program that cannot list its tests fails as a test of its own, with what it said.
  get_filename_component(name "${program}" NAME)
  add_test("${name}.ListsItsTests" "${program}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot, and for a typed suite a comment; a test's line is indented.
  if(line MATCHES "^([^ #]+)\\.( .*)?$")
    add_test("${CMAKE_MATCH_1}" "${program}" "--gtest_filter=${CMAKE_MATCH_1}.*")
    # Only a backstop: every wait of a test is bounded (a lost event fails it within the event
    # ceiling, a program that will not end within endCeiling), so a suite ends by itself, red, well
    # before this. Its tests together may still take minutes on a loaded machine.
    set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 900)
  endif()
endforeach()
