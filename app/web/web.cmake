# The live page (--web): cpp-httplib's server and the page of our own,
# embedded at build time with its style and script inlined. Linux only:
# Debian's cpp-httplib is a header of declarations and a compiled library
# for the system's own architecture, with nothing for mingw-w64. Not in the
# sanitizer build either: with that library (and the OpenSSL it brings)
# loaded, the receiver's thread-local storage ends up in glibc's dynamic TLS,
# which clang 14's LeakSanitizer misreads at exit now and then ("Tracer
# caught signal 11"), failing runs that did nothing wrong.
option(VANTREL_WEB "Build the live page (--web)" ON)
if(WIN32 OR VANTREL_SANITIZE OR NOT VANTREL_WEB)
  return()
endif()
set_property(GLOBAL PROPERTY VANTREL_WEB_BUILT TRUE)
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
