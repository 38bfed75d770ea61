# The content that ships with the product, made at build time from the repository:
# the factory presets (written by our own tool through the product's preset code).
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
