# Checks that each folder of the system includes only its own folder and the folders below it, in
# the layer order from the bottom up: runtime, platform, profile, registry, config, component,
# settings, tools (the order of the README's Architecture table). Run as
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayers.cmake
# It prints every include that points up and fails when there is one. The hosts (settings, tools)
# use the component as any host does: they include neither profile/, registry/ nor config/.
cmake_minimum_required(VERSION 3.25)
set(layers runtime platform profile registry config component settings tools)
set(hosts settings tools)
set(hidden_from_hosts profile registry config)

if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(violations 0)
foreach(layer IN LISTS layers)
    list(FIND layers ${layer} level)
    set(folder_of_layer ${SOURCE_DIR}/src/quellon/${layer})
    if(layer STREQUAL "tools")
        set(folder_of_layer ${SOURCE_DIR}/tools)
    endif()
    file(GLOB_RECURSE files "${folder_of_layer}/*.hpp" "${folder_of_layer}/*.cpp"
         "${folder_of_layer}/*.in")
    foreach(file IN LISTS files)
        file(STRINGS ${file} includes REGEX "^#include \"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#include \"(quellon/)?([^/\"]+)/.*" "\\2" folder "${line}")
            list(FIND layers "${folder}" target)
            if(layer IN_LIST hosts AND folder IN_LIST hidden_from_hosts)
                file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
                message("${shown}: ${line} (a host must not include ${folder})")
                math(EXPR violations "${violations} + 1")
            elseif(target GREATER level)
                file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
                message("${shown}: ${line} (${layer} must not include ${folder})")
                math(EXPR violations "${violations} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) break the layers")
endif()
message(STATUS "layers: every include points down")
