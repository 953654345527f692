# The integration tier: the real program (test build) in a private desktop session each, so the
# tests run side by side. Needs the npm packages of tests/integration (scripts/setup.sh).

if(NOT TARGET sottovox)
  return()
endif()

find_program(NODE_FOR_TESTS node)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET x11 xext)
add_executable(input_shape ${CMAKE_CURRENT_LIST_DIR}/tools/input_shape.c)
target_link_libraries(input_shape PRIVATE PkgConfig::XEXT)

file(GLOB SV_INTEGRATION_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.test.mjs)
foreach(test_file IN LISTS SV_INTEGRATION_TESTS)
  get_filename_component(test_name ${test_file} NAME_WE)
  add_test(NAME integration.${test_name}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-session.sh
            ${NODE_FOR_TESTS} --test --test-reporter=spec ${test_file}
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(integration.${test_name} PROPERTIES
    LABELS integration
    TIMEOUT 300
    ENVIRONMENT "SOTTOVOX_BIN=$<TARGET_FILE:sottovox>;SV_INPUT_SHAPE_TOOL=$<TARGET_FILE:input_shape>;QTWEBENGINE_DISABLE_SANDBOX=1")
endforeach()
