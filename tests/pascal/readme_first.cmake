# The README's first program in C and in Pascal: both build, and run in a
# folder with the font they load, draw the same picture.
#   cmake -DREADME=... -DWORK=dir -DQVFPC=... -DCC=... -DINCLUDE=dir -DLIBDIR=dir -DFONT=file -P readme_first.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/c ${WORK}/pascal)
file(READ ${README} readme)
foreach(language c pascal)
  string(FIND "${readme}" "```${language}\n" start)
  if(start LESS 0)
    message(FATAL_ERROR "no ${language} block in ${README}")
  endif()
  string(LENGTH "```${language}\n" fence)
  math(EXPR start "${start} + ${fence}")
  string(SUBSTRING "${readme}" ${start} -1 rest)
  string(FIND "${rest}" "```" end)
  string(SUBSTRING "${rest}" 0 ${end} program)
  file(WRITE ${WORK}/first.${language} "${program}")
  file(COPY ${FONT} DESTINATION ${WORK}/${language})
endforeach()
file(RENAME ${WORK}/first.pascal ${WORK}/first.pas)
set(builds
  "${CC}|-I${INCLUDE}|${WORK}/first.c|-o|${WORK}/first-c|-L${LIBDIR}|-lquorvan|-Wl,-rpath,${LIBDIR}"
  "${QVFPC}|-vew|-FU${WORK}|-o${WORK}/first-pascal|${WORK}/first.pas")
# The compilers run without a sanitizer run-time that the test may preload
# for the programs.
foreach(build IN LISTS builds)
  string(REPLACE "|" ";" command "${build}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LD_PRELOAD ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${command}: ${out}${err}")
  endif()
endforeach()
foreach(language c pascal)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QUORVAN_DISPLAY=headless ${WORK}/first-${language}
    WORKING_DIRECTORY ${WORK}/${language} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/${language}/hello.png)
    message(FATAL_ERROR "first-${language} failed (${rc}): ${err}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/c/hello.png ${WORK}/pascal/hello.png RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the C and the Pascal first program draw different pictures")
endif()
