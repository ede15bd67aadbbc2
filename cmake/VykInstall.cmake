# "vyk_install_plugins" copies every built VST3 and LV2 bundle into the user's plug-in
# folders (~/.vst3 and ~/.lv2). The normal build never writes there.
get_property(vyk_products GLOBAL PROPERTY VYK_PRODUCT_TARGETS)

set(vyk_install_commands)
foreach(product IN LISTS vyk_products)
    list(APPEND vyk_install_commands
        COMMAND ${CMAKE_COMMAND} -E make_directory "$ENV{HOME}/.vst3" "$ENV{HOME}/.lv2"
        COMMAND ${CMAKE_COMMAND} -E copy_directory
            "$<GENEX_EVAL:$<TARGET_PROPERTY:${product}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
            "$ENV{HOME}/.vst3/$<TARGET_PROPERTY:${product},JUCE_PRODUCT_NAME>.vst3"
        COMMAND ${CMAKE_COMMAND} -E copy_directory
            "$<GENEX_EVAL:$<TARGET_PROPERTY:${product}_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
            "$ENV{HOME}/.lv2/$<TARGET_PROPERTY:${product},JUCE_PRODUCT_NAME>.lv2")
endforeach()

add_custom_target(vyk_install_plugins
    ${vyk_install_commands}
    COMMENT "Copying the plug-ins into ~/.vst3 and ~/.lv2"
    VERBATIM)

foreach(product IN LISTS vyk_products)
    add_dependencies(vyk_install_plugins ${product}_All)
endforeach()
