# vykjuce: the framework's modules compiled once into one static library. Products, tests
# and tools link it instead of compiling the modules again.
add_library(vykjuce STATIC)

# Debian's framework uses the system codec and image libraries without linking them. On
# Windows they are the static builds of scripts/windows-third-party.sh (VykWindowsDeps).
if(WIN32)
    include(VykWindowsDeps)
    set(vyk_codec_libraries vyk_windows_deps)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VYK_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
    set(vyk_codec_libraries juce::pkgconfig_JUCE_IMG_LINUX_DEPS PkgConfig::VYK_CODECS)
endif()

target_link_libraries(vykjuce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_gui_extra
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags
        ${vyk_codec_libraries})

target_compile_definitions(vykjuce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # The hosting code lets the integration tests load the built modules as a DAW does.
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=0
    # Consumers compile against the same module configuration without compiling the
    # modules again.
    INTERFACE
        $<TARGET_PROPERTY:vykjuce,COMPILE_DEFINITIONS>)

target_include_directories(vykjuce SYSTEM INTERFACE
    $<TARGET_PROPERTY:vykjuce,INCLUDE_DIRECTORIES>)

set_target_properties(vykjuce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
