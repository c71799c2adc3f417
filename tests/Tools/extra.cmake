# A stand-in engine library with scripted answers for the binding's tests.
add_library(tarvik_fake_orvane SHARED ${CMAKE_CURRENT_LIST_DIR}/fake_engine/fake_orvane.c)
set_target_properties(tarvik_fake_orvane PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fake_engine
  C_VISIBILITY_PRESET hidden AUTOMOC OFF)
add_dependencies(${TEST_TARGET} tarvik_fake_orvane)
target_compile_definitions(${TEST_TARGET} PRIVATE
  FAKE_ORVANE_PATH="$<TARGET_FILE:tarvik_fake_orvane>")

# A stand-in Verilog compiler for the runner's tests.
add_executable(tarvik_fake_iverilog ${CMAKE_CURRENT_LIST_DIR}/fake_iverilog/fake_iverilog.c)
set_target_properties(tarvik_fake_iverilog PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fake_iverilog AUTOMOC OFF)
add_dependencies(${TEST_TARGET} tarvik_fake_iverilog)
target_compile_definitions(${TEST_TARGET} PRIVATE
  FAKE_IVERILOG_PATH="$<TARGET_FILE:tarvik_fake_iverilog>")
