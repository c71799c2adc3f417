# A stand-in engine for the constraint highlighter's tests: its answers tell engine and fallback apart.
add_library(tarvik_xdc_fake_engine SHARED ${CMAKE_CURRENT_LIST_DIR}/xdc_fake_engine/xdc_fake_engine.c)
set_target_properties(tarvik_xdc_fake_engine PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/xdc_fake_engine
  C_VISIBILITY_PRESET hidden AUTOMOC OFF)
add_dependencies(${TEST_TARGET} tarvik_xdc_fake_engine)
target_compile_definitions(${TEST_TARGET} PRIVATE
  XDC_FAKE_ENGINE_PATH="$<TARGET_FILE:tarvik_xdc_fake_engine>")
