# Typesets the manual: groff -ms with tables into a PDF, run in the folder that holds the
# pictures converted to PDF. Called by the build with -DGROFF, -DSOURCE, -DOUTPUT, -DVERSION
# and -DWORKING_DIRECTORY.
execute_process(
    COMMAND "${GROFF}" -ms -t -Tpdf -U "-dVERSION=${VERSION}" "${SOURCE}"
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_FILE "${OUTPUT}.part"
    ERROR_VARIABLE warnings
    RESULT_VARIABLE result)

if(NOT result EQUAL 0 OR warnings)
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "groff could not typeset the manual (${result}):\n${warnings}")
endif()

file(RENAME "${OUTPUT}.part" "${OUTPUT}")
