# Makes a table again with velmora_astro (COMMAND, default `table`, with
# ARGUMENT if given) and fails on any difference from the one checked in
# (TABLE).
if(NOT COMMAND)
  set(COMMAND table)
endif()
execute_process(COMMAND "${PROGRAM}" ${COMMAND} ${ARGUMENT} OUTPUT_VARIABLE made RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "velmora_astro ${COMMAND} failed: ${status}")
endif()
file(READ "${TABLE}" kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "${TABLE} differs from what velmora_astro ${COMMAND} makes now; "
                      "make it again with: build/tools/velmora_astro ${COMMAND} ${ARGUMENT} > ${TABLE}")
endif()
message(STATUS "${TABLE} matches the ephemeris")
