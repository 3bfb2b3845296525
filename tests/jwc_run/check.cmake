# jwc-run as a tool author meets it: what it says of an answer that loses a
# block insertion and of a tool that declines, and how it fails. Variables:
# JWC_RUN, EMULATOR (what runs jwc-run, empty for a native one), TOOL (a
# tool that frames its selection and declines an empty one), WORK_DIR.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
get_filename_component(tool_name "${TOOL}" NAME)
set(tool "${WORK_DIR}/${tool_name}")
file(COPY_FILE "${TOOL}" "${tool}")
set(here "${CMAKE_CURRENT_LIST_DIR}")
set(failures "")

# Runs jwc-run with the arguments after NAME and EXPECTED_STATUS; each
# regular expression of PRINTS must match what it printed.
function(expect name expected_status)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ARGS;PRINTS")
    execute_process(COMMAND ${EMULATOR} "${JWC_RUN}" ${arg_ARGS}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(problem "")
    if(NOT status EQUAL expected_status)
        string(APPEND problem " status ${status}, not ${expected_status};")
    endif()
    foreach(pattern IN LISTS arg_PRINTS)
        if(NOT output MATCHES "${pattern}")
            string(APPEND problem " no \"${pattern}\";")
        endif()
    endforeach()
    if(problem)
        set(failures "${failures}\n${name}:${problem}\n${output}" PARENT_SCOPE)
    endif()
endfunction()

expect("an answer that leaves out a block insertion" 0
    ARGS "${tool}" "${here}/with_block.txt"
    PRINTS "begins with \"hd\"" "\nblock insertion +1 +0\n"
           "lost: fewer in the answer than in the selection: 1 block insertion")
expect("a tool that declines" 0
    ARGS --answer "${WORK_DIR}/kept.txt" "${tool}" "${here}/no_entities.txt"
    PRINTS "as the host wrote it")
file(READ "${WORK_DIR}/kept.txt" kept)
file(READ "${here}/no_entities.txt" selection)
if(NOT kept STREQUAL selection)
    string(APPEND failures "\n--answer did not keep the answer as the tool left it")
endif()
expect("a program that is not there" 1
    ARGS "${WORK_DIR}/missing-tool" "${here}/with_block.txt" PRINTS "cannot run")
expect("a selection that is not there" 2
    ARGS "${tool}" "${WORK_DIR}/missing.txt" PRINTS "cannot read")
expect("an answer that cannot be kept" 1
    ARGS --answer "${WORK_DIR}/missing-folder/answer.txt" "${tool}" "${here}/with_block.txt"
    PRINTS "cannot write")
expect("no selection" 2 ARGS "${tool}" PRINTS "usage: jwc-run")

if(failures)
    message(FATAL_ERROR "jwc-run:${failures}")
endif()
