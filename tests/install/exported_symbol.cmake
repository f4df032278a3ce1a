# Checks that LIBRARY exports the presence marker under its plain C name.
# Expects LIBRARY and NM.

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE symbols ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY} (${rc}): ${err}")
endif()
if(NOT symbols MATCHES "(^|\n)[0-9a-fA-F]+ T libvondrel_is_present\n")
  message(FATAL_ERROR "${LIBRARY} does not export libvondrel_is_present")
endif()
