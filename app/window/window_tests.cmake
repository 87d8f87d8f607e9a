# Writes OUTPUT, a CTest file with one entry for each test function that PROGRAM lists with
# -functions ("Class::function()" lines), so that a failure names its case. Run after each build of
# PROGRAM; a program that lists nothing fails the build rather than leaving no test.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen TZ=UTC ${PROGRAM} -functions
                OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} -functions failed (${status}): ${errors}")
endif()
string(REGEX MATCHALL "[A-Za-z0-9_]+::[A-Za-z0-9_]+\\(\\)" functions "${listed}")
if(NOT functions)
  message(FATAL_ERROR "${PROGRAM} -functions listed no test function: ${listed}${errors}")
endif()
set(text "")
foreach(function IN LISTS functions)
  string(REGEX REPLACE "^([A-Za-z0-9_]+)::([A-Za-z0-9_]+)\\(\\)$" "\\1.\\2" name "${function}")
  string(REGEX REPLACE "^.*::([A-Za-z0-9_]+)\\(\\)$" "\\1" slot "${function}")
  string(APPEND text "add_test([=[${name}]=] [=[${PROGRAM}]=] ${slot})\n"
                     "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT [=[QT_QPA_PLATFORM=offscreen;TZ=UTC]=])\n")
endforeach()
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
