# Third-party packages, all from Debian (see scripts/setup.sh).
find_package(JUCE 7.0.5 CONFIG REQUIRED)

# Outside XML (host chunks, presets, settings) is read with expat, made for untrusted input.
find_package(EXPAT REQUIRED)

if(RIFFLOOM_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()

if(RIFFLOOM_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()

# Debian's JUCE ships neither the FLAC/Ogg sources nor a web browser or curl.
set(RIFFLOOM_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
