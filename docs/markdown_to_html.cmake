# Renders a Markdown page into a whole HTML page: the page's first heading
# becomes its title. Variables: CMARK_GFM, INPUT, TEMPLATE, OUTPUT.
execute_process(COMMAND "${CMARK_GFM}" --extension table "${INPUT}"
    OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmark-gfm could not render ${INPUT}")
endif()
file(STRINGS "${INPUT}" headings REGEX "^# " LIMIT_COUNT 1 ENCODING UTF-8)
string(REGEX REPLACE "^# " "" title "${headings}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
