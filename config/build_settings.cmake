# Build settings of the compiled-in application context. Include before build_settings.h is
# configured: include(${CMAKE_SOURCE_DIR}/config/build_settings.cmake)
#
# The update channel: a release build sets both; a build without them has no update channel
# (its update checks fail at once and it contacts no update service).
#   SOTTOVOX_UPDATE_ENDPOINT  the updater's release document, an HTTPS address ending in
#                             "/latest.json"
#   SOTTOVOX_UPDATER_PUBKEY   the public key updates are signed with: 152 characters of base64
#                             of a minisign public-key file
#
# The test build (SOTTOVOX_TEST_BUILD=ON) points the updater at loopback and uses a key pair
# made in the build folder (test-keys/); the private key never leaves the build folder.

set(SOTTOVOX_UPDATE_ENDPOINT "" CACHE STRING "Update release document (HTTPS, ends in /latest.json); empty: no update channel")
set(SOTTOVOX_UPDATER_PUBKEY "" CACHE STRING "Update signature public key (base64 minisign key file); empty: no update channel")
set(SOTTOVOX_TEST_UPDATE_PORT 47811 CACHE STRING "Loopback port of the test build's update service")

if(SOTTOVOX_TEST_BUILD)
  if(NOT SOTTOVOX_UPDATE_ENDPOINT)
    # Plain HTTP: the updater admits it only for loopback, and only in the test build.
    set(SOTTOVOX_UPDATE_ENDPOINT "http://127.0.0.1:${SOTTOVOX_TEST_UPDATE_PORT}/latest.json")
  endif()
  if(NOT SOTTOVOX_UPDATER_PUBKEY)
    set(SOTTOVOX_TEST_KEY_DIR ${CMAKE_BINARY_DIR}/test-keys)
    execute_process(
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/make_test_update_key.sh ${SOTTOVOX_TEST_KEY_DIR}
      RESULT_VARIABLE key_result ERROR_VARIABLE key_error)
    if(NOT key_result EQUAL 0)
      message(FATAL_ERROR "Cannot make the test build's update key (needs openssl): ${key_error}")
    endif()
    file(READ ${SOTTOVOX_TEST_KEY_DIR}/updater-test.pub SOTTOVOX_UPDATER_PUBKEY)
    string(STRIP "${SOTTOVOX_UPDATER_PUBKEY}" SOTTOVOX_UPDATER_PUBKEY)
  endif()
endif()

# An address without a key offers updates that can never install; a key without an address is
# never used.
if(SOTTOVOX_UPDATE_ENDPOINT AND NOT SOTTOVOX_UPDATER_PUBKEY)
  message(FATAL_ERROR "SOTTOVOX_UPDATE_ENDPOINT is set without SOTTOVOX_UPDATER_PUBKEY: set both or neither")
elseif(SOTTOVOX_UPDATER_PUBKEY AND NOT SOTTOVOX_UPDATE_ENDPOINT)
  message(FATAL_ERROR "SOTTOVOX_UPDATER_PUBKEY is set without SOTTOVOX_UPDATE_ENDPOINT: set both or neither")
endif()
