# expect_only_quellon_on_include_path(TARGET...): fails unless every folder that the targets put
# on a consumer's include path holds nothing but quellon/, so that no name of Quellon's can clash
# with a consumer's own folders. Used by the consumers of tests/install, at configure time.
function(expect_only_quellon_on_include_path)
    foreach(target IN LISTS ARGN)
        get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
        # A target of the source tree names its folder as $<BUILD_INTERFACE:...>.
        string(REGEX REPLACE "\\$<INSTALL_INTERFACE:[^>]*>" "" folders "${folders}")
        string(REGEX REPLACE "\\$<BUILD_INTERFACE:([^>]*)>" "\\1" folders "${folders}")
        list(FILTER folders EXCLUDE REGEX "^$")
        foreach(folder IN LISTS folders)
            file(GLOB entries RELATIVE ${folder} ${folder}/*)
            if(NOT entries STREQUAL "quellon")
                message(FATAL_ERROR "${target} puts ${folder} on the include path, which holds "
                                    "'${entries}', not quellon/ alone")
            endif()
        endforeach()
    endforeach()
endfunction()
