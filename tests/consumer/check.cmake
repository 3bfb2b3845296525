# Installs the exchange library from BUILD_DIR into a fresh prefix (or takes
# the PREFIX that it was installed into), builds the consumer project and the
# example against that prefix alone, and runs their tools as the host would,
# through the installed jwc-run. Variables: BUILD_DIR or PREFIX, SOURCE_DIR
# (this folder), EXAMPLE_DIR, WORK_DIR, INPUT, EXPECTED, RUN_TOOL (the script
# that runs a tool and compares its answer).
function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGV} failed (${status}):\n${output}")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
if(DEFINED PREFIX)
    set(prefix "${PREFIX}")
else()
    set(prefix "${WORK_DIR}/prefix")
    run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component Development)
endif()
# The package must not lean on the source tree: the consumer sees only the
# prefix, where nothing but the public headers may be.
file(GLOB_RECURSE headers RELATIVE "${prefix}/include" "${prefix}/include/*")
if(NOT headers STREQUAL
   "exchange/jww_gaibu.h;exchange/text_lines.h;exchange/threads.h;exchange/tool.h;exchange/unwritten.h;exchange/visit.h;jww_exchange.h")
    message(FATAL_ERROR "installed headers: ${headers}")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G Ninja
    -D "CMAKE_PREFIX_PATH=${prefix}" -D CMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("${CMAKE_COMMAND}" -D "JWC_RUN=${prefix}/bin/jwc-run" -D "PROGRAM=${WORK_DIR}/build/ring_points" -D EMULATOR=
    -D "INPUT=${INPUT}" -D "EXPECTED=${EXPECTED}" -D "WORK_DIR=${WORK_DIR}/run"
    -P "${RUN_TOOL}")

# The example, as a tool author starts from it: its own test runs it.
run("${CMAKE_COMMAND}" -S "${EXAMPLE_DIR}" -B "${WORK_DIR}/example" -G Ninja
    -D "CMAKE_PREFIX_PATH=${prefix}" -D CMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/example")
run("${CMAKE_CTEST_COMMAND}" --test-dir "${WORK_DIR}/example" --output-on-failure)
