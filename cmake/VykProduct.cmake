# vyk_add_product(ID <id> NAME <catalog name> [FORMATS <format>...])
#
# Adds the VST3, LV2 and Standalone builds of one product, or only the FORMATS given (a
# product built in fewer formats serves tests and is not installed). A product compiles only
# its creation function (src/plugin/CreatePlugin.cpp with its id) and the framework's thin
# format wrappers; the processor, the engines and the framework's modules come from the
# shared libraries.
# vyk_padded_id(<id> <out-var>): the two-digit id used in the plug-in code, the bundle id
# and the target name.
function(vyk_padded_id id out)
    if(id LESS 10)
        set(${out} "0${id}" PARENT_SCOPE)
    else()
        set(${out} "${id}" PARENT_SCOPE)
    endif()
endfunction()

function(vyk_add_product)
    cmake_parse_arguments(ARG "" "ID;NAME" "FORMATS" ${ARGN})

    if(NOT DEFINED ARG_ID OR NOT ARG_NAME)
        message(FATAL_ERROR "vyk_add_product needs ID and NAME")
    endif()

    vyk_padded_id(${ARG_ID} padded)

    set(target "VykProduct${padded}")

    set(shipped FALSE)
    set(copy FALSE)
    if(NOT ARG_FORMATS)
        # Windows hosts get the VST3 alone (cmake/MingwW64Toolchain.cmake).
        if(WIN32)
            set(ARG_FORMATS VST3)
        else()
            set(ARG_FORMATS VST3 LV2 Standalone)
        endif()
        set(shipped TRUE)
        set(copy ${VYK_COPY_PLUGINS})
    endif()

    # Instruments (55 and up) take MIDI and have no audio input.
    if(ARG_ID GREATER_EQUAL 55)
        set(instrument TRUE)
        set(categories Instrument Synth)
    else()
        set(instrument FALSE)
        set(categories Fx)
    endif()

    string(TOLOWER "${ARG_NAME}" slug)
    string(REGEX REPLACE "[^a-z0-9]+" "-" slug "${slug}")
    string(REGEX REPLACE "^-|-$" "" slug "${slug}")

    set(lv2uri "https://vyk.audio/lv2/${slug}")

    juce_add_plugin(${target}
        PRODUCT_NAME "Vyk ${ARG_NAME}"
        PLUGIN_NAME "Vyk ${ARG_NAME}"
        DESCRIPTION "Vyk ${ARG_NAME}"
        COMPANY_NAME "Vyk Audio"
        VERSION ${PROJECT_VERSION}
        PLUGIN_MANUFACTURER_CODE Vyka
        PLUGIN_CODE "V${padded}p"
        BUNDLE_ID "audio.vyk.product${padded}"
        LV2URI "${lv2uri}"
        FORMATS ${ARG_FORMATS}
        IS_SYNTH ${instrument}
        NEEDS_MIDI_INPUT ${instrument}
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        VST3_CATEGORIES ${categories}
        COPY_PLUGIN_AFTER_BUILD ${copy})

    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src/plugin/CreatePlugin.cpp")
    target_compile_definitions(${target} PRIVATE VYK_PRODUCT_ID=${ARG_ID})
    # Every wrapper sees the same LV2 URI (Debian's framework warns where it is missing).
    target_compile_definitions(${target} PUBLIC JucePlugin_LV2URI="${lv2uri}")
    target_link_libraries(${target} PRIVATE vykplugin)
    # The VST3 wrapper answers a layout it cannot take with the nearest one it can, which
    # moves a stereo plug-in to mono when a strict-I/O host asks for stereo in and mono out;
    # a host that then processes stereo anyway gets silence. Listing the layouts makes the
    # wrapper refuse such a request and keep the layout it had.
    if(TARGET ${target}_VST3)
        if(instrument)
            set(configurations "{0,2},{0,1}")
        else()
            set(configurations "{2,2},{1,1}")
        endif()
        target_compile_definitions(${target}_VST3 PRIVATE "JucePlugin_PreferredChannelConfigurations=${configurations}")
    endif()
    if(WIN32)
        # A Windows release module carries no symbol table: it would almost double its size.
        target_link_options(${target}_VST3 PRIVATE $<$<CONFIG:Release>:-s>)
    endif()

    if(shipped)
        set_property(GLOBAL APPEND PROPERTY VYK_PRODUCT_TARGETS ${target})
    endif()
endfunction()
