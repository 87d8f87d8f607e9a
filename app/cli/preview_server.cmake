# The local preview server (cpp-httplib; Debian builds it as a shared library with a pkg-config file).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

add_library(preview_server STATIC ${CMAKE_CURRENT_SOURCE_DIR}/cli/preview_server.cpp)
target_include_directories(preview_server PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/cli)
target_link_libraries(preview_server PRIVATE PkgConfig::HTTPLIB PUBLIC Threads::Threads)

mirelta_add_test(preview_server_tests SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cli/preview_server_test.cpp
                 LIBS preview_server PkgConfig::HTTPLIB)

# Serves a folder and takes rebuilt/failed from standard input, for serve_browser_test.sh.
add_executable(preview_demo ${CMAKE_CURRENT_SOURCE_DIR}/cli/preview_demo.cpp)
target_link_libraries(preview_demo PRIVATE preview_server)
