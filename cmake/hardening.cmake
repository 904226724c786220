# The hardening that Debian's dpkg-buildflags gives a package built with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all on Debian 12: stack protector,
# format-string checks, fortified C library calls, position-independent
# executables, read-only relocations bound at start. Any build of the
# program gets it, not only the .deb. The sanitizer and fuzzing builds,
# and Windows, go without.
option(MOLTNRAY_HARDENING "Build with the hardening flags of Debian's packages" ON)
if(NOT MOLTNRAY_HARDENING OR WIN32 OR MOLTNRAY_SANITIZE OR MOLTNRAY_FUZZ)
  return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# The C library checks only where the compiler optimizes, and warns
# otherwise; flags given by the builder (dpkg-buildflags' CPPFLAGS) win.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
