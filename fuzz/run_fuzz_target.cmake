# Runs one fuzz target for SECONDS over a fresh copy of its seed corpus, so the
# tree is never written; new inputs and any crash stay under WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
if(EXISTS ${CORPUS})
  file(COPY ${CORPUS}/ DESTINATION ${WORK}/corpus)
endif()
separate_arguments(OPTIONS)
execute_process(COMMAND ${TARGET} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
                        ${OPTIONS} -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TARGET} found a fault (exit status ${status}); the input is in ${WORK}/artifacts")
endif()
