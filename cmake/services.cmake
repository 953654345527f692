# The shell's services without Qt (scopes, store, files, updater), linked into the Qt shell and
# into the unit tests. Update signatures are checked with libsodium.

pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
sv_library(sv_services DIRS src/shell/services LIBS sv_core PkgConfig::SODIUM)

if(TARGET sv_shell_qt)
  target_link_libraries(sv_shell_qt PUBLIC sv_services)
endif()

if(TARGET unit_tests)
  target_link_libraries(unit_tests PRIVATE sv_services)
  # The shell's permission check is plain C++; the tests run it against the real grant table.
  if(TARGET PkgConfig::BROTLI)
    target_sources(unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/shell/qt/access.cpp)
    target_link_libraries(unit_tests PRIVATE PkgConfig::BROTLI)
    target_compile_definitions(unit_tests PRIVATE SV_HAVE_SHELL_ACCESS=1)
  endif()
endif()
