# The integration tier: the real program (test build) in a private desktop session each, so the
# tests run side by side. Needs the npm packages of tests/integration (scripts/setup.sh --test).

find_program(NODE_FOR_TESTS node)
pkg_check_modules(XEXT REQUIRED IMPORTED_TARGET x11 xext)
add_executable(input_shape ${CMAKE_CURRENT_LIST_DIR}/tools/input_shape.c)
target_link_libraries(input_shape PRIVATE PkgConfig::XEXT)
add_executable(selection_owner ${CMAKE_CURRENT_LIST_DIR}/tools/selection_owner.c)
target_link_libraries(selection_owner PRIVATE PkgConfig::XEXT)
add_executable(screen_image ${CMAKE_CURRENT_LIST_DIR}/tools/screen_image.c)
target_link_libraries(screen_image PRIVATE PkgConfig::XEXT)
# A window of one colour over the whole screen, for reading back what the overlay lets through.
add_executable(colour_window ${CMAKE_CURRENT_LIST_DIR}/tools/colour_window.c)
target_link_libraries(colour_window PRIVATE PkgConfig::XEXT)
# A second X client that probes whether a combination is grabbed, or holds it.
add_executable(grab_key ${CMAKE_CURRENT_LIST_DIR}/tools/grab_key.c)
target_link_libraries(grab_key PRIVATE PkgConfig::XEXT)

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
    ENVIRONMENT "SOTTOVOX_BIN=$<TARGET_FILE:sottovox>;SV_INPUT_SHAPE_TOOL=$<TARGET_FILE:input_shape>;SV_SELECTION_OWNER_TOOL=$<TARGET_FILE:selection_owner>;SV_GRAB_KEY_TOOL=$<TARGET_FILE:grab_key>;SV_SCREEN_IMAGE_TOOL=$<TARGET_FILE:screen_image>;QTWEBENGINE_DISABLE_SANDBOX=1")
endforeach()
# Start-up once more on the OpenGL path: the test sessions' display renders OpenGL with llvmpipe,
# so the program's own choice there is the software scene graph.
add_test(NAME integration.startup_opengl
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-session.sh
          ${NODE_FOR_TESTS} --test --test-reporter=spec ${CMAKE_CURRENT_LIST_DIR}/startup.test.mjs
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(integration.startup_opengl PROPERTIES
  LABELS integration
  TIMEOUT 300
  ENVIRONMENT "SOTTOVOX_BIN=$<TARGET_FILE:sottovox>;SV_INPUT_SHAPE_TOOL=$<TARGET_FILE:input_shape>;SV_SCREEN_IMAGE_TOOL=$<TARGET_FILE:screen_image>;QTWEBENGINE_DISABLE_SANDBOX=1;SOTTOVOX_RENDERING=opengl")

# The end-to-end tests: a text window for the typed text, and the mock provider server on the test
# build's fixed origin, which only one of them may hold at a time.
add_executable(test_window ${CMAKE_CURRENT_LIST_DIR}/tools/test_window.cpp)
target_link_libraries(test_window PRIVATE sv_core PkgConfig::XEXT)
target_include_directories(test_window PRIVATE ${CMAKE_SOURCE_DIR})
file(GLOB SV_E2E_TESTS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/dictation*.test.mjs ${CMAKE_CURRENT_LIST_DIR}/questions*.test.mjs
  ${CMAKE_CURRENT_LIST_DIR}/onboarding*.test.mjs ${CMAKE_CURRENT_LIST_DIR}/provider*.test.mjs
  ${CMAKE_CURRENT_LIST_DIR}/text-style*.test.mjs
  ${CMAKE_CURRENT_LIST_DIR}/history*.test.mjs ${CMAKE_CURRENT_LIST_DIR}/about*.test.mjs
  ${CMAKE_CURRENT_LIST_DIR}/overlay-see-through*.test.mjs)
foreach(test_file IN LISTS SV_E2E_TESTS)
  get_filename_component(test_name ${test_file} NAME_WE)
  set_tests_properties(integration.${test_name} PROPERTIES RESOURCE_LOCK mock-provider TIMEOUT 600)
  set_property(TEST integration.${test_name} APPEND PROPERTY ENVIRONMENT
    "SV_TEST_WINDOW_TOOL=$<TARGET_FILE:test_window>;SV_TEST_SERVICE_ORIGIN=${SV_TEST_SERVICE_ORIGIN}")
endforeach()

# The overlay over other windows: again on a desktop that starts without a compositor, and on the
# OpenGL path (each run also stops and starts the compositor while the program runs).
foreach(variant IN ITEMS no_compositor opengl)
  add_test(NAME integration.overlay-see-through_${variant}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-session.sh
            ${NODE_FOR_TESTS} --test --test-reporter=spec ${CMAKE_CURRENT_LIST_DIR}/overlay-see-through.test.mjs
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(integration.overlay-see-through_${variant} PROPERTIES
    LABELS integration RESOURCE_LOCK mock-provider TIMEOUT 600)
endforeach()
set_tests_properties(integration.overlay-see-through_no_compositor PROPERTIES ENVIRONMENT SV_SESSION_COMPOSITOR=0)
set_tests_properties(integration.overlay-see-through_opengl PROPERTIES ENVIRONMENT SOTTOVOX_RENDERING=opengl)
foreach(test_name IN ITEMS overlay-see-through overlay-see-through_no_compositor overlay-see-through_opengl)
  set_property(TEST integration.${test_name} APPEND PROPERTY ENVIRONMENT
    "SOTTOVOX_BIN=$<TARGET_FILE:sottovox>;SV_SCREEN_IMAGE_TOOL=$<TARGET_FILE:screen_image>;SV_SELECTION_OWNER_TOOL=$<TARGET_FILE:selection_owner>;SV_COLOUR_WINDOW_TOOL=$<TARGET_FILE:colour_window>;SV_TEST_SERVICE_ORIGIN=${SV_TEST_SERVICE_ORIGIN};QTWEBENGINE_DISABLE_SANDBOX=1")
endforeach()

# The insertion tests: a text window of their own that reports each key and paste it receives.
add_executable(insert_target ${CMAKE_CURRENT_LIST_DIR}/tools/insert_target.cpp)
target_link_libraries(insert_target PRIVATE sv_core PkgConfig::XEXT)
target_include_directories(insert_target PRIVATE ${CMAKE_SOURCE_DIR})
file(GLOB SV_INSERTION_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/insertion*.test.mjs)
foreach(test_file IN LISTS SV_INSERTION_TESTS)
  get_filename_component(test_name ${test_file} NAME_WE)
  set_property(TEST integration.${test_name} APPEND PROPERTY ENVIRONMENT
    "SV_INSERT_TARGET_TOOL=$<TARGET_FILE:insert_target>")
endforeach()


# The updater tests: the test build's update service has one fixed loopback port.
file(GLOB SV_UPDATER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/updater*.test.mjs)
foreach(test_file IN LISTS SV_UPDATER_TESTS)
  get_filename_component(test_name ${test_file} NAME_WE)
  set_tests_properties(integration.${test_name} PROPERTIES RESOURCE_LOCK update-service)
endforeach()
