# Fails when an option that `PROGRAM --help` lists has no entry of its own in
# the manual page, so that the page cannot fall behind the program.
# Variables: PROGRAM, MAN_PAGE.
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help ended with ${status}")
endif()
# A bracket in a list element would hide the semicolons after it.
string(REPLACE "[" " " usage "${usage}")
string(REGEX MATCHALL "[ \n]--?[a-z][a-z-]*" options "${usage}")
list(TRANSFORM options STRIP)
list(REMOVE_DUPLICATES options)

file(READ "${MAN_PAGE}" page)
string(REPLACE "\\-" "-" page "${page}")
set(missing "")
foreach(option IN LISTS options)
    # An entry is a bold line of its own: .B, .BI or .BR followed by the option.
    if(NOT page MATCHES "\n\\.B[IR]? [^\n]*[ \"]${option}[ \",\n]" AND
       NOT page MATCHES "\n\\.B[IR]? ${option}[ \",\n]")
        list(APPEND missing "${option}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "${MAN_PAGE} has no entry for: ${missing}")
endif()
message(STATUS "${MAN_PAGE} documents ${options}")
