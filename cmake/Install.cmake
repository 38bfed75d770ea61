# `cmake --install` puts the product where it is looked for: the VST3 bundle into the
# per-user folder that Linux hosts scan, and the factory presets and the manual into the
# product's all-users folder (JUCE's all-users application-data folder is /opt on Linux).
# DESTDIR is honoured as usual, so packagers can stage everything below one folder. Two
# components: "plugin" (the per-user part, installed without root) and "content" (the
# all-users part).
set(RIFFLOOM_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Where the VST3 bundle is installed")
set(RIFFLOOM_PRODUCT_DATA_DIR "/opt/Tarnwick/Riffloom 2" CACHE PATH
    "The product's all-users folder: factory presets and the manual")

install(DIRECTORY "${CMAKE_BINARY_DIR}/Plugins/Riffloom2/Riffloom2_artefacts/$<CONFIG>/VST3/Riffloom 2.vst3"
        DESTINATION "${RIFFLOOM_VST3_INSTALL_DIR}"
        COMPONENT plugin
        USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${RIFFLOOM_FACTORY_PRESETS_DIR}/"
        DESTINATION "${RIFFLOOM_PRODUCT_DATA_DIR}/Presets"
        COMPONENT content)
install(FILES "${RIFFLOOM_MANUAL}" DESTINATION "${RIFFLOOM_PRODUCT_DATA_DIR}" COMPONENT content)
