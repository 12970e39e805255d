# Makes a table again with velmora_astro (COMMAND: table or moon-table) and
# fails on any difference from the one checked in under script/.
if(NOT COMMAND)
  set(COMMAND table)
endif()
execute_process(COMMAND "${PROGRAM}" ${COMMAND} OUTPUT_VARIABLE made RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "velmora_astro ${COMMAND} failed: ${status}")
endif()
file(READ "${TABLE}" kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "${TABLE} differs from what velmora_astro ${COMMAND} makes now; "
                      "regenerate it with: build/tools/velmora_astro ${COMMAND} > ${TABLE}")
endif()
message(STATUS "${TABLE} matches the ephemeris")
