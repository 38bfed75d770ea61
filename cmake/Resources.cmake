# Compiled-in resources: two tables in the framework's binary-data form.
#   TarnwickBinaryData (TarnwickBinaryData.h): the frame's icons, both fonts and the four themes.
#   BinaryData (BinaryData.h): the product's and the in-house library's icons and the semi-bold font.
# The fonts are not in the repository: they come from the npm registry at configure time.

set(RIFFLOOM_FONT_PACKAGE "@expo-google-fonts/nunito@0.4.2")
set(RIFFLOOM_FONT_TARBALL_SHA256 "0587c2bb273575fcd9238db5ea4405a65cb4f7ae8fcadfbef059c1b16ef8e773")
set(_font_dir "${CMAKE_BINARY_DIR}/fonts")
set(_font_tarball "${_font_dir}/expo-google-fonts-nunito-0.4.2.tgz")

# The table symbols come from the file names, so the fonts are copied under the names
# the look-ups report (Nunito-SemiBold.ttf gives NunitoSemiBold_ttf).
set(RIFFLOOM_FONT_SEMIBOLD "${_font_dir}/Nunito-SemiBold.ttf")
set(RIFFLOOM_FONT_BOLD "${_font_dir}/Nunito-Bold.ttf")

function(_riffloom_fetch_fonts)
    if(EXISTS "${RIFFLOOM_FONT_SEMIBOLD}" AND EXISTS "${RIFFLOOM_FONT_BOLD}")
        return()
    endif()

    find_program(NPM_PROGRAM npm)
    if(NOT NPM_PROGRAM)
        message(FATAL_ERROR "npm is needed to fetch the Nunito fonts; run scripts/setup.sh first")
    endif()

    file(MAKE_DIRECTORY "${_font_dir}")
    if(NOT EXISTS "${_font_tarball}")
        message(STATUS "Fetching ${RIFFLOOM_FONT_PACKAGE}")
        execute_process(
            COMMAND "${NPM_PROGRAM}" pack "${RIFFLOOM_FONT_PACKAGE}" --silent
                    --cache "${_font_dir}/npm-cache"
            WORKING_DIRECTORY "${_font_dir}"
            RESULT_VARIABLE _npm_result
            OUTPUT_QUIET)
        if(NOT _npm_result EQUAL 0 OR NOT EXISTS "${_font_tarball}")
            message(FATAL_ERROR "npm pack ${RIFFLOOM_FONT_PACKAGE} failed (${_npm_result})")
        endif()
    endif()

    file(SHA256 "${_font_tarball}" _tarball_hash)
    if(NOT _tarball_hash STREQUAL RIFFLOOM_FONT_TARBALL_SHA256)
        file(REMOVE "${_font_tarball}")
        message(FATAL_ERROR "${RIFFLOOM_FONT_PACKAGE} does not match its known checksum")
    endif()

    file(ARCHIVE_EXTRACT INPUT "${_font_tarball}" DESTINATION "${_font_dir}/unpacked"
         PATTERNS "package/600SemiBold/Nunito_600SemiBold.ttf" "package/700Bold/Nunito_700Bold.ttf")
    file(COPY_FILE "${_font_dir}/unpacked/package/600SemiBold/Nunito_600SemiBold.ttf" "${RIFFLOOM_FONT_SEMIBOLD}")
    file(COPY_FILE "${_font_dir}/unpacked/package/700Bold/Nunito_700Bold.ttf" "${RIFFLOOM_FONT_BOLD}")
endfunction()

_riffloom_fetch_fonts()

set(_binary "${CMAKE_SOURCE_DIR}/Modules/tarnwick_module/Binary")

juce_add_binary_data(tarnwick_binary_data
    HEADER_NAME TarnwickBinaryData.h
    NAMESPACE TarnwickBinaryData
    SOURCES
        "${_binary}/chevron-left.svg"
        "${_binary}/chevron-right.svg"
        "${_binary}/cog.svg"
        "${_binary}/lock.svg"
        "${_binary}/power-off.svg"
        "${_binary}/question.svg"
        "${_binary}/save.svg"
        "${_binary}/sync-alt.svg"
        "${_binary}/headphones.svg"
        "${_binary}/wave-square-solid.svg"
        "${_binary}/pause.svg"
        "${_binary}/shuffle.svg"
        "${_binary}/arrows-split.svg"
        "${_binary}/plus.svg"
        "${_binary}/minus.svg"
        "${_binary}/magnifying-glass.svg"
        "${RIFFLOOM_FONT_BOLD}"
        "${RIFFLOOM_FONT_SEMIBOLD}"
        "${_binary}/Themes/Default.json"
        "${_binary}/Themes/Ice.json"
        "${_binary}/Themes/Night.json"
        "${_binary}/Themes/TwentyTwenty.json")

juce_add_binary_data(riffloom_binary_data
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        "${_binary}/Product/angle-down.svg"
        "${_binary}/Product/angle-left.svg"
        "${_binary}/Product/angle-right.svg"
        "${_binary}/Product/angle-up.svg"
        "${_binary}/Product/arrow-pointer.svg"
        "${_binary}/Product/check.svg"
        "${_binary}/Product/exclamation.svg"
        "${_binary}/Product/expand.svg"
        "${_binary}/Product/file-import.svg"
        "${_binary}/Product/folder.svg"
        "${_binary}/Product/lock.svg"
        "${_binary}/Product/magnifying-glass-minus.svg"
        "${_binary}/Product/magnifying-glass-plus.svg"
        "${_binary}/Product/minus.svg"
        "${_binary}/Product/paintbrush.svg"
        "${_binary}/Product/pencil.svg"
        "${_binary}/Product/piano.svg"
        "${_binary}/Product/plus.svg"
        "${_binary}/Product/redo.svg"
        "${_binary}/Product/sequence.svg"
        "${_binary}/Product/shuffle.svg"
        "${_binary}/Product/sidebar.svg"
        "${_binary}/Product/steps.svg"
        "${_binary}/Product/sync-alt.svg"
        "${_binary}/Product/table-list.svg"
        "${_binary}/Product/undo.svg"
        "${RIFFLOOM_FONT_SEMIBOLD}")

# The modules' sources compile into whatever links them, so the tables travel with the modules.
target_link_libraries(mirel_lib INTERFACE riffloom_binary_data)
target_link_libraries(tarnwick_module INTERFACE tarnwick_binary_data)
