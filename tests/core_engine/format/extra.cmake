# The shipped library exports exactly its five C functions.
add_test(NAME engine_exports
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIB=$<TARGET_FILE:orvane>
          -P ${CMAKE_CURRENT_LIST_DIR}/check_exports.cmake)
