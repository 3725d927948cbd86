# Runs the C program and its Pascal twin with the same argument (a PNG path
# of each one's own, when PICTURES is set) and fails unless their standard
# outputs and pictures are equal.
#   cmake -DC_PROGRAM=... -DPASCAL_PROGRAM=... -DWORK=dir [-DPICTURES=1] -P compare_runs.cmake
file(MAKE_DIRECTORY ${WORK})
foreach(side C PASCAL)
  set(args)
  if(PICTURES)
    set(args ${WORK}/${side}.png)
  endif()
  execute_process(COMMAND ${${side}_PROGRAM} ${args}
    OUTPUT_VARIABLE out_${side} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${${side}_PROGRAM} failed (${rc}): ${err}")
  endif()
endforeach()
if(NOT out_C STREQUAL out_PASCAL)
  message(FATAL_ERROR "C and Pascal differ:\n--- C\n${out_C}--- Pascal\n${out_PASCAL}")
endif()
if(PICTURES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/C.png ${WORK}/PASCAL.png RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "the pictures differ: ${WORK}/C.png ${WORK}/PASCAL.png")
  endif()
endif()
message(STATUS "equal:\n${out_C}")
