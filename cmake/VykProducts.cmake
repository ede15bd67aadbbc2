# The shipped products, one line each per family in cmake/products/, and the choice of which
# of them this build makes.
#
#   -DVYK_PRODUCTS=8          the default: the de-esser alone, so CI stays fast
#   -DVYK_PRODUCTS=8,9,53     a list of ids (commas or semicolons)
#   -DVYK_PRODUCTS=all        every product of the catalog
set(VYK_PRODUCTS "8" CACHE STRING "Products to build: a list of catalog ids, or all")

string(REPLACE "," ";" vyk_selected_products "${VYK_PRODUCTS}")
set_property(GLOBAL PROPERTY VYK_KNOWN_PRODUCT_IDS "")

# vyk_catalog_product(<id> <catalog name>)
# Adds the product's plug-ins when the build selects it.
macro(vyk_catalog_product id name)
    set_property(GLOBAL APPEND PROPERTY VYK_KNOWN_PRODUCT_IDS ${id})
    set_property(GLOBAL PROPERTY VYK_PRODUCT_NAME_${id} "${name}")
    if(vyk_selected_products STREQUAL "all" OR "${id}" IN_LIST vyk_selected_products)
        vyk_add_product(ID ${id} NAME "${name}")
    endif()
endmacro()

include(products/Dynamics)
include(products/Colour)
include(products/Time)
include(products/Instrument)

# A selected id that no line above knows is a typing error, not a silent no-op.
get_property(vyk_known_ids GLOBAL PROPERTY VYK_KNOWN_PRODUCT_IDS)
if(NOT vyk_selected_products STREQUAL "all")
    foreach(id IN LISTS vyk_selected_products)
        if(NOT id IN_LIST vyk_known_ids)
            message(FATAL_ERROR "VYK_PRODUCTS names ${id}, which is not a shipped product (known: ${vyk_known_ids})")
        endif()
    endforeach()
endif()

# The shipped products of this build, one line each: target, product name, version.
# scripts/package.sh and the Windows tests read it.
get_property(vyk_shipped_targets GLOBAL PROPERTY VYK_PRODUCT_TARGETS)
set(vyk_shipped_lines "")
foreach(target IN LISTS vyk_shipped_targets)
    get_target_property(product_name ${target} JUCE_PRODUCT_NAME)
    string(APPEND vyk_shipped_lines "${target}\t${product_name}\t${PROJECT_VERSION}\n")
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/vyk-products.txt" "${vyk_shipped_lines}")
