# The content that ships with the product, made at build time from the repository:
# the factory presets (written by our own tool through the product's preset code) and the
# user manual.
set(RIFFLOOM_FACTORY_PRESETS_DIR "${CMAKE_BINARY_DIR}/FactoryPresets")

file(GLOB RIFFLOOM_PRESET_MAKER_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/Tools/FactoryPresets/*.cpp")
add_executable(riffloom_factory_presets ${RIFFLOOM_PRESET_MAKER_SOURCES})
riffloom_use_shared_code(riffloom_factory_presets)

add_custom_command(
    OUTPUT "${CMAKE_BINARY_DIR}/factory-presets.stamp"
    COMMAND riffloom_factory_presets "${RIFFLOOM_FACTORY_PRESETS_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/factory-presets.stamp"
    DEPENDS riffloom_factory_presets
    COMMENT "Writing the factory presets")
add_custom_target(factory_presets ALL DEPENDS "${CMAKE_BINARY_DIR}/factory-presets.stamp")

# The user manual, typeset from its groff source; its screenshots are converted to PDF first.
find_program(RIFFLOOM_GROFF groff REQUIRED)
find_program(RIFFLOOM_IMG2PDF img2pdf REQUIRED)
set(RIFFLOOM_MANUAL_SOURCE_DIR "${CMAKE_SOURCE_DIR}/Plugins/Riffloom2/Manual")
set(RIFFLOOM_MANUAL_BUILD_DIR "${CMAKE_BINARY_DIR}/Manual")
set(RIFFLOOM_MANUAL "${RIFFLOOM_MANUAL_BUILD_DIR}/Riffloom 2 Manual ${RIFFLOOM_VERSION}.pdf")

file(GLOB RIFFLOOM_MANUAL_PICTURES CONFIGURE_DEPENDS "${RIFFLOOM_MANUAL_SOURCE_DIR}/images/*.png")
set(RIFFLOOM_MANUAL_PICTURE_PDFS "")
foreach(picture IN LISTS RIFFLOOM_MANUAL_PICTURES)
    get_filename_component(stem "${picture}" NAME_WE)
    set(pdf "${RIFFLOOM_MANUAL_BUILD_DIR}/images/${stem}.pdf")
    add_custom_command(OUTPUT "${pdf}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${RIFFLOOM_MANUAL_BUILD_DIR}/images"
        COMMAND "${RIFFLOOM_IMG2PDF}" "${picture}" -o "${pdf}"
        DEPENDS "${picture}")
    list(APPEND RIFFLOOM_MANUAL_PICTURE_PDFS "${pdf}")
endforeach()

add_custom_command(OUTPUT "${RIFFLOOM_MANUAL}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${RIFFLOOM_MANUAL_BUILD_DIR}"
    COMMAND "${CMAKE_COMMAND}" "-DGROFF=${RIFFLOOM_GROFF}" "-DSOURCE=${RIFFLOOM_MANUAL_SOURCE_DIR}/Manual.ms"
            "-DOUTPUT=${RIFFLOOM_MANUAL}" "-DVERSION=${RIFFLOOM_VERSION}"
            "-DWORKING_DIRECTORY=${RIFFLOOM_MANUAL_BUILD_DIR}" -P "${CMAKE_SOURCE_DIR}/cmake/MakeManual.cmake"
    DEPENDS "${RIFFLOOM_MANUAL_SOURCE_DIR}/Manual.ms" ${RIFFLOOM_MANUAL_PICTURE_PDFS}
            "${CMAKE_SOURCE_DIR}/cmake/MakeManual.cmake"
    COMMENT "Typesetting the user manual")
add_custom_target(manual ALL DEPENDS "${RIFFLOOM_MANUAL}")
