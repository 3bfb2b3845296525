# Runs a tool on an exchange file with jwc-run, as the host would, and
# compares the answer with the expected one. Variables: JWC_RUN, EMULATOR
# (what runs jwc-run, empty for a native one), PROGRAM, INPUT, EXPECTED,
# WORK_DIR; COMPANIONS, the files that go beside the program (a DLL it
# needs). The program runs from a copy in WORK_DIR, where jwc-run puts the
# selection beside it.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(program_name "${PROGRAM}" NAME)
file(COPY_FILE "${PROGRAM}" "${WORK_DIR}/${program_name}")
foreach(companion IN LISTS COMPANIONS)
    file(COPY "${companion}" DESTINATION "${WORK_DIR}")
endforeach()

execute_process(
    COMMAND ${EMULATOR} "${JWC_RUN}" --answer "${WORK_DIR}/answer.txt"
            "${WORK_DIR}/${program_name}" "${INPUT}"
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
message("${report}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "jwc-run ${program_name} ended with ${status}")
endif()
if(NOT report MATCHES "begins with \"hd\"")
    message(FATAL_ERROR "jwc-run does not see the answer begin with \"hd\"")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
    "${WORK_DIR}/answer.txt" "${EXPECTED}" RESULT_VARIABLE different)
if(different)
    file(READ "${WORK_DIR}/answer.txt" answer)
    message(FATAL_ERROR "the answer differs from ${EXPECTED}:\n${answer}")
endif()
