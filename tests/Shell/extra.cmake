# The design-tree tests again under memcheck: a rebuild that lands while the export's dialog is
# open must leave no read of a freed node; a tab menu's pick that asks the save question must leave
# no write into the freed menu. Qt's pattern JIT is off there, as memcheck misreads
# the code it generates.
if(TARVIK_TREE_SANITIZED)
  # valgrind cannot run a binary built with AddressSanitizer, which checks these itself.
  add_test(NAME test_Shell_memcheck COMMAND ${CMAKE_COMMAND} -E echo
           "SKIPPED: valgrind's memcheck cannot run an AddressSanitizer build; test_Shell checks the same itself")
  set_tests_properties(test_Shell_memcheck PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
else()
find_program(VALGRIND_PROGRAM valgrind REQUIRED)
add_test(NAME test_Shell_memcheck
  COMMAND ${VALGRIND_PROGRAM} --tool=memcheck --undef-value-errors=no --leak-check=no --error-exitcode=3
          $<TARGET_FILE:${TEST_TARGET}> --gtest_filter=DesignGroups.*:TabMenuClick.*)
set_tests_properties(test_Shell_memcheck PROPERTIES TIMEOUT ${TARVIK_TEST_TIMEOUT}
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_REGEXP_JIT=0")
endif()
