# Installs the build to a fresh prefix, builds the Pascal example with the
# installed qvfpc and with plain fpc -Fu to the installed unit folder, and
# checks both programs' pictures against the goldens.
#   cmake -DBUILD=dir -DWORK=dir -DSOURCE=bounce.pas -DUNITS=lib/.../x86_64-linux
#         -DLIBDIR=lib/... -DFONTS=dir -DGOLDEN=dir -DFPC=fpc -DCHECK=example_golden.cmake -P installed_qvfpc.cmake
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
# The tools run without a sanitizer run-time that the test may preload for
# the programs.
set(tool ${CMAKE_COMMAND} -E env --unset=LD_PRELOAD)
execute_process(COMMAND ${tool} ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${err}")
endif()
foreach(file bin/qvfpc ${UNITS}/quorvan.ppu ${UNITS}/crt.ppu ${UNITS}/dos.ppu ${UNITS}/qvpc.ppu share/quorvan/pascal/quorvan.pas)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
set(builds
  "qvfpc|${prefix}/bin/qvfpc"
  "fpc|${FPC}|-Mtp|-Fu${prefix}/${UNITS}|-Fl${prefix}/${LIBDIR}|-k-rpath=${prefix}/${LIBDIR}")
foreach(build IN LISTS builds)
  string(REPLACE "|" ";" parts "${build}")
  list(GET parts 0 name)
  list(REMOVE_AT parts 0)
  file(MAKE_DIRECTORY ${WORK}/${name}.units)
  execute_process(COMMAND ${tool} ${parts} -vew -FU${WORK}/${name}.units -o${WORK}/bounce-${name} ${SOURCE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name} failed: ${out}${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${WORK}/bounce-${name} -DWORK=${WORK}/${name}.run
    -DFONTS=${FONTS} -DGOLDEN=${GOLDEN} -P ${CHECK} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "built with ${name}: ${err}")
  endif()
endforeach()
