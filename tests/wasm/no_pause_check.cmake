# Checks that no function of the library's ASYNCIFY_REMOVE list (the link
# options cmake/wasm_library.cmake gives it) can reach a pause by a direct call: links the probe with the library's
# options, the list itself switched off, calls through pointers ignored, and
# Asyncify's report of every function it would instrument; a listed name in
# that report is a function that can pause and must come off the list (or
# lose the call that pauses). Their calls through pointers go to kernel
# tables only, as the list's comment says.
#
#   cmake -DCOMPILER=em++ -DPROBE=probe.c -DINCLUDE=dir -DLIBRARY=libquorvan.a
#         -DOPTIONS=<link options> -DWORK=dir -P no_pause_check.cmake
file(MAKE_DIRECTORY ${WORK})
set(options)
set(PATTERNS)
foreach(option IN LISTS OPTIONS)
  string(REGEX REPLACE "^LINKER:" "-Wl," option "${option}")
  list(APPEND options "${option}")
  if(option MATCHES "^-sASYNCIFY_REMOVE=\\[(.*)\\]$")
    string(REPLACE "'" "" names "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" names "${names}")
    list(APPEND PATTERNS ${names})
  endif()
endforeach()
if(NOT PATTERNS)
  message(FATAL_ERROR "no ASYNCIFY_REMOVE list among the library's link options: ${OPTIONS}")
endif()
execute_process(
  COMMAND ${COMPILER} -O2 -I${INCLUDE} ${PROBE} ${LIBRARY} ${options}
          -sASYNCIFY_REMOVE=[] -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_ADVISE=1 -sENVIRONMENT=node
          -o ${WORK}/no_pause_probe.js
  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the probe did not link:\n${errors}")
endif()
string(APPEND report "\n${errors}")
# A report that names no instrumented function at all would prove nothing.
if(NOT report MATCHES "can change the state")
  message(FATAL_ERROR "no unwinding report in the probe's link output:\n${report}")
endif()
set(failures)
foreach(pattern IN LISTS PATTERNS)
  string(REGEX REPLACE "([][.+?^$()\\\\|{}])" "\\\\\\1" regex "${pattern}")
  # The report spells spaces as \20, so a name ends at the first space.
  string(REPLACE "*" "[^ \n]*" regex "${regex}")
  # Its lines may come interleaved: a name begins a line or follows "] ".
  string(REGEX MATCHALL "(^|\n|\\] )${regex} can change the state[^\n]*" hits "${report}")
  if(hits)
    list(APPEND failures "${pattern}: ${hits}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "listed as never pausing, yet reaching a pause:\n${failures}")
endif()
message(STATUS "none of ${PATTERNS} reaches a pause by a direct call")
