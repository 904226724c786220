# Installing and packages: `cmake --install build` (/usr/local); the Debian
# package is built from debian/ (dpkg-buildpackage), which installs the same
# way into /usr; `cpack` in a Windows build directory makes its .zip.
include(GNUInstallDirs)

# The team's list: the package has no single person as its maintainer.
set(MOLTNRAY_MAINTAINER "moltnray developers <moltnray-devel@lists.example.org>")
set(MOLTNRAY_MAN_PAGES moltnray.1 bulletin-view.1)

# The changelog's latest entry is the version being packaged.
file(STRINGS debian/changelog MOLTNRAY_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT MOLTNRAY_CHANGELOG_TOP MATCHES "^moltnray \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog starts with \"${MOLTNRAY_CHANGELOG_TOP}\", "
                      "not an entry for version ${PROJECT_VERSION}")
endif()

if(WIN32)
  # A Windows folder, not a Unix tree: everything at the top of the .zip.
  set(MOLTNRAY_BIN_DIR .)
  set(MOLTNRAY_DOC_DIR .)
else()
  set(MOLTNRAY_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(MOLTNRAY_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS moltnray bulletin-view RUNTIME DESTINATION ${MOLTNRAY_BIN_DIR})

if(WIN32)
  # Text files in Windows' line ends, the man pages as web pages.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(MOLTNRAY_WINDOWS_BITS 64-bit)
  else()
    set(MOLTNRAY_WINDOWS_BITS 32-bit)
  endif()
  configure_file(packaging/windows/README.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(docs/host-files.md ${CMAKE_CURRENT_BINARY_DIR}/host-files.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(docs/history-file.md ${CMAKE_CURRENT_BINARY_DIR}/history-file.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          ${CMAKE_CURRENT_BINARY_DIR}/host-files.txt ${CMAKE_CURRENT_BINARY_DIR}/history-file.txt
          DESTINATION .)
  find_program(MOLTNRAY_MANDOC mandoc)
  if(MOLTNRAY_MANDOC)
    set(html_pages)
    foreach(page ${MOLTNRAY_MAN_PAGES})
      set(html ${CMAKE_CURRENT_BINARY_DIR}/${page}.html)
      add_custom_command(OUTPUT ${html}
        COMMAND ${CMAKE_COMMAND} -DMANDOC=${MOLTNRAY_MANDOC}
          -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/docs/${page} -DHTML=${html}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_to_html.cmake
        DEPENDS docs/${page} cmake/man_to_html.cmake
        VERBATIM)
      list(APPEND html_pages ${html})
    endforeach()
    add_custom_target(man_pages ALL DEPENDS ${html_pages})
    install(FILES ${html_pages} DESTINATION .)
  else()
    message(WARNING "No mandoc (apt-get install mandoc): the .zip will have no manual pages")
  endif()
else()
  # Manual pages and the changelog compressed as Debian wants them, with
  # gzip -9n (no name or time inside, so the same sources give the same
  # bytes); without gzip the pages are installed as they are.
  find_program(MOLTNRAY_GZIP gzip)
  set(compressed)
  set(plain_pages)
  foreach(source docs/moltnray.1 docs/bulletin-view.1 debian/changelog)
    get_filename_component(name ${source} NAME)
    if(MOLTNRAY_GZIP)
      set(copy ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name})
      add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${copy}
        COMMAND ${MOLTNRAY_GZIP} -9nf ${copy}
        DEPENDS ${source}
        VERBATIM)
      list(APPEND compressed ${copy}.gz)
    elseif(name MATCHES "\\.1$")
      list(APPEND plain_pages ${source})
    endif()
  endforeach()
  if(MOLTNRAY_GZIP)
    add_custom_target(compressed_docs ALL DEPENDS ${compressed})
    list(FILTER compressed INCLUDE REGEX "\\.1\\.gz$")
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz
            DESTINATION ${MOLTNRAY_DOC_DIR})
  else()
    install(FILES ${plain_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()

  # The README as it stands in the sources, with the pages it links to.
  install(FILES README.md DESTINATION ${MOLTNRAY_DOC_DIR})
  install(FILES docs/performance.md docs/performance.png docs/sample-bulletin.png
          docs/architecture.md docs/architecture.svg docs/architecture.dot docs/host-files.md
          docs/history-file.md
          docs/sample-callers.png docs/sample-posters.png docs/example-template.png
          DESTINATION ${MOLTNRAY_DOC_DIR}/docs)
  install(FILES debian/copyright packaging/quick-start.txt DESTINATION ${MOLTNRAY_DOC_DIR})

  # A stripped install (`--strip`, and every package) also drops the
  # compiler's .comment section, which strip(1) keeps.
  if(CMAKE_OBJCOPY)
    install(CODE "set(MOLTNRAY_OBJCOPY \"${CMAKE_OBJCOPY}\")
                  set(MOLTNRAY_BIN_DIR \"${MOLTNRAY_BIN_DIR}\")")
    install(CODE [[
      if(CMAKE_INSTALL_DO_STRIP)
        foreach(program moltnray bulletin-view)
          set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${MOLTNRAY_BIN_DIR}/${program}")
          execute_process(COMMAND "${MOLTNRAY_OBJCOPY}" --remove-section=.comment "${file}"
                          RESULT_VARIABLE failed)
          if(failed)
            message(FATAL_ERROR "objcopy could not remove .comment from ${file}")
          endif()
        endforeach()
      endif()
    ]])
  endif()
endif()

# The .zip of a Windows build; each processor has its own.
if(NOT WIN32)
  return()
endif()
set(CPACK_PACKAGE_NAME moltnray)
set(CPACK_PACKAGE_VENDOR "the moltnray developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-users bulletin writer for multi-node BBS hosts")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MOLTNRAY_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME moltnray-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
