# Makes the solar-term table again with velmora_astro and fails on any
# difference from the one checked in under script/.
execute_process(COMMAND "${PROGRAM}" table OUTPUT_VARIABLE made RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "velmora_astro table failed: ${status}")
endif()
file(READ "${TABLE}" kept)
if(NOT made STREQUAL kept)
  message(FATAL_ERROR "script/solar_terms.js differs from what velmora_astro table makes now; "
                      "regenerate it with: build/tools/velmora_astro table > script/solar_terms.js")
endif()
message(STATUS "the solar-term table matches the ephemeris")
