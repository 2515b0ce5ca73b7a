# The live page (--web): cpp-httplib's server and the page of our own,
# embedded at build time with its style and script inlined. Linux only:
# Debian's cpp-httplib is a header of declarations and a compiled library
# for the system's own architecture, with nothing for mingw-w64.
if(WIN32)
  return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(Threads REQUIRED)

set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${page_dir}/page.html ${page_dir}/page.css ${page_dir}/page.js ${page_dir}/web_page.cpp.in)
file(READ ${page_dir}/page.css PAGE_CSS)
file(READ ${page_dir}/page.js PAGE_JS)
configure_file(${page_dir}/page.html ${CMAKE_CURRENT_BINARY_DIR}/page.html @ONLY)
file(READ ${CMAKE_CURRENT_BINARY_DIR}/page.html PAGE_HTML)
configure_file(${page_dir}/web_page.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/web_page.cpp @ONLY)

target_sources(vantrel_app PRIVATE web_server.cpp ${CMAKE_CURRENT_BINARY_DIR}/web_page.cpp)
target_link_libraries(vantrel_app PRIVATE PkgConfig::HTTPLIB PUBLIC Threads::Threads)
target_compile_definitions(vantrel_app PUBLIC VANTREL_WEB)
