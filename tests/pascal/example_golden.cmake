# Runs the Pascal example headless with the build's fonts, a picture at every
# mode change, and compares the graphics picture and the closing text
# screen with the goldens (bounce-2.png, bounce-3.png).
#   cmake -DPROGRAM=... -DWORK=dir -DFONTS=dir -DGOLDEN=dir -P example_golden.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env QUORVAN_DISPLAY=headless QUORVAN_SCREENSHOT=${WORK}/ ${PROGRAM} ${FONTS}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${rc}): ${out}${err}")
endif()
if(NOT out STREQUAL "Bounce: 90 frames in 1 seconds.\n")
  message(FATAL_ERROR "unexpected output: ${out}")
endif()
foreach(shot 2 3)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/000${shot}.png ${GOLDEN}/bounce-${shot}.png RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${WORK}/000${shot}.png differs from ${GOLDEN}/bounce-${shot}.png")
  endif()
endforeach()
