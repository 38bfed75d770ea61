# Installs the build into an empty staging folder through DESTDIR and checks that every
# installed file (the manifest lists them by their final paths) landed below it, and that the
# plug-in, the factory presets and the manual are among them.
# Run with -DBUILD_DIR=<build folder> -DSTAGE=<empty folder> and the two install folders
# -DVST3_DIR and -DDATA_DIR.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")

execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${STAGE}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

file(STRINGS "${BUILD_DIR}/install_manifest.txt" installed)
list(LENGTH installed count)
if(count EQUAL 0)
    message(FATAL_ERROR "Nothing was installed")
endif()

foreach(path IN LISTS installed)
    if(NOT EXISTS "${STAGE}${path}")
        message(FATAL_ERROR "Not installed below the staging folder: ${path}")
    endif()
endforeach()

set(expected_files
    "${VST3_DIR}/Riffloom 2.vst3/Contents/x86_64-linux/Riffloom 2.so"
    "${DATA_DIR}/Presets/*/*.tpre"
    "${DATA_DIR}/Riffloom 2 Manual *.pdf")

foreach(expected IN LISTS expected_files)
    file(GLOB found "${STAGE}${expected}")
    if(NOT found)
        message(FATAL_ERROR "Missing from the install: ${expected}")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE}")
