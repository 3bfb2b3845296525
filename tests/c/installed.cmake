# The C interface as a C or Python author gets it from the installed
# package: the C example built by the C compiler alone against the installed
# header and shared object and run as the host runs a tool, and the Python
# module loaded from where it is installed, finding the library by itself.
# Variables: BUILD_DIR, WORK_DIR, C_COMPILER, PYTHON, INPUT, EXPECTED.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN}\nended with ${status}:\n${out}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(tool_dir "${WORK_DIR}/tool")
file(MAKE_DIRECTORY "${tool_dir}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component Development)

run("${C_COMPILER}" -std=c11 -Wall -Wextra -Werror -I "${prefix}/include"
    "${prefix}/share/jww_exchange/c/move_lines.c" "${prefix}/lib/libjww_exchange.so.1"
    "-Wl,-rpath,${prefix}/lib" -o "${tool_dir}/move_lines")
file(COPY_FILE "${INPUT}" "${tool_dir}/JWC_TEMP.TXT")
run("${tool_dir}/move_lines")
run("${CMAKE_COMMAND}" -E compare_files "${tool_dir}/JWC_TEMP.TXT" "${EXPECTED}")

run("${CMAKE_COMMAND}" -E env --unset=JWW_EXCHANGE_LIBRARY PYTHONDONTWRITEBYTECODE=1
    "${PYTHON}" -c
    "import sys\nsys.path.insert(0, sys.argv[1])\nimport jww_exchange\nstore = jww_exchange.Store()\nstore.OpenTempFile(sys.argv[2])\nprint(store.EntN)"
    "${prefix}/share/jww_exchange/c" "${INPUT}")
if(NOT output STREQUAL "5\n")
    message(FATAL_ERROR "the installed Python module read ${output} entities instead of 5")
endif()
