# The compiler and linker flags of the project's own targets: strict C++20 without extensions,
# the warnings (QUELLON_WARNINGS, QUELLON_WERROR), the sanitizers (QUELLON_SANITIZE) and the
# fuzzing instrumentation (QUELLON_BUILD_FUZZ). They are set on each target the project defines,
# never on the directory or in CMAKE_CXX_FLAGS, and never as usage requirements, so a project that
# includes the source tree or links the package gets none of them.

include(CheckLinkerFlag)
# Relative relocations packed into a compact table (DT_RELR) that the loader applies in a few
# instructions each, where the linker and the C library support it: the libraries' and
# programs' vtables and type information are mostly such relocations, applied at every start.
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" QUELLON_LINKER_PACKS_RELOCATIONS)
# A shared library's calls of its own exported functions bound when it is linked, not looked up
# by the loader at every start (the runtime calls 83 of its own functions so). Only functions:
# the libraries' exported objects (vtables, type information) keep one identity in the process,
# which exceptions across the component's boundary need.
check_linker_flag(CXX "-Wl,-Bsymbolic-functions" QUELLON_LINKER_BINDS_OWN_FUNCTIONS)

# Sets the flags on one target.
function(quellon_set_build_flags target)
    set(compile "")
    set(link "")
    get_target_property(type ${target} TYPE)
    if(QUELLON_LINKER_PACKS_RELOCATIONS AND type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
        list(APPEND link -Wl,-z,pack-relative-relocs)
    endif()
    if(QUELLON_LINKER_BINDS_OWN_FUNCTIONS AND type MATCHES "^(SHARED|MODULE)_LIBRARY$")
        list(APPEND link -Wl,-Bsymbolic-functions)
    endif()
    if(QUELLON_WARNINGS)
        list(APPEND compile -Wall -Wextra)
    endif()
    if(QUELLON_WERROR)
        list(APPEND compile -Werror)
    endif()
    if(QUELLON_SANITIZE)
        list(APPEND compile -fsanitize=${QUELLON_SANITIZE} -fno-omit-frame-pointer
             -fno-sanitize-recover=all)
        list(APPEND link -fsanitize=${QUELLON_SANITIZE})
    endif()
    if(QUELLON_BUILD_FUZZ)
        # Coverage instrumentation for everything; only the fuzz targets link libFuzzer's main.
        list(APPEND compile -fsanitize=fuzzer-no-link)
    endif()
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
    target_compile_options(${target} PRIVATE ${compile})
    target_link_options(${target} PRIVATE ${link})
endfunction()

# Sets the flags on every target that is compiled in DIRECTORY and the folders below it. Called
# once, at the end of the top folder, when every target exists.
function(quellon_apply_build_flags directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|(STATIC|SHARED|MODULE|OBJECT)_LIBRARY)$")
            quellon_set_build_flags(${target})
        endif()
    endforeach()
    get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        quellon_apply_build_flags(${folder})
    endforeach()
endfunction()
