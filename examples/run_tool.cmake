# Runs a tool on an exchange file the way the host does and compares the
# answer with the expected one. Variables: PROGRAM, EMULATOR (empty for a
# native program), INPUT, EXPECTED, WORK_DIR; COMPANIONS, the files that go
# beside the program (a DLL it needs).
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(program_name "${PROGRAM}" NAME)
file(COPY_FILE "${PROGRAM}" "${WORK_DIR}/${program_name}")
file(COPY_FILE "${INPUT}" "${WORK_DIR}/JWC_TEMP.TXT")
foreach(companion IN LISTS COMPANIONS)
    file(COPY "${companion}" DESTINATION "${WORK_DIR}")
endforeach()

execute_process(COMMAND ${EMULATOR} "${WORK_DIR}/${program_name}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program_name} ended with ${status}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
    "${WORK_DIR}/JWC_TEMP.TXT" "${EXPECTED}" RESULT_VARIABLE different)
if(different)
    file(READ "${WORK_DIR}/JWC_TEMP.TXT" answer)
    message(FATAL_ERROR "the answer differs from ${EXPECTED}:\n${answer}")
endif()
