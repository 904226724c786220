# cmake -DMANDOC=... -DPAGE=docs/x.1 -DHTML=x.1.html -P man_to_html.cmake
# One manual page as a web page; references to the other pages link to
# their .html files beside it.
execute_process(COMMAND ${MANDOC} -Thtml -Oman=%N.%S.html ${PAGE}
                OUTPUT_FILE ${HTML} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${HTML})
  message(FATAL_ERROR "mandoc could not convert ${PAGE}")
endif()
