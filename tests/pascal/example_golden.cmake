# Runs the Pascal example headless with the build's fonts, a picture at every
# mode change, and compares its graphics picture with the golden
# (bounce-2.png). The seconds it prints count timer ticks, and the emulated
# clock runs in real time between retraces: only the frames are fixed.
#   cmake -DPROGRAM=... -DWORK=dir -DFONTS=dir -DGOLDEN=dir -P example_golden.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env QUORVAN_DISPLAY=headless QUORVAN_SCREENSHOT=${WORK}/ ${PROGRAM} ${FONTS}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${rc}): ${out}${err}")
endif()
if(NOT out MATCHES "^Bounce: 90 frames in [0-9]+ seconds\\.\n$")
  message(FATAL_ERROR "unexpected output: ${out}")
endif()
foreach(shot 2)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/000${shot}.png ${GOLDEN}/bounce-${shot}.png RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${WORK}/000${shot}.png differs from ${GOLDEN}/bounce-${shot}.png")
  endif()
endforeach()
