# Read by cpack before it makes each package.
if(CPACK_GENERATOR STREQUAL "DEB")
  # Without dpkg-shlibdeps CPack would make a .deb with no Depends at all.
  cmake_policy(PUSH)
  cmake_policy(SET CMP0109 NEW)  # a program is a file one can execute
  find_program(MOLTNRAY_DPKG_SHLIBDEPS dpkg-shlibdeps)
  cmake_policy(POP)
  if(NOT MOLTNRAY_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "The .deb needs dpkg-shlibdeps to find its Depends: "
                        "apt-get install dpkg-dev")
  endif()
endif()
