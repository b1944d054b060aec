# Builds the outside project consumer/, which brings in the source tree with add_subdirectory and
# then with FetchContent, without GoogleTest, and runs its host. The compile commands show that
# Quellon's own flags stay on its targets: the host gets C++20 and no warning flags. A consumer
# that builds with strict warnings as errors builds Quellon with them. The consumer's install
# holds only its own file, and Quellon's files once QUELLON_INSTALL is on.
# Arguments: WORK_DIR, SOURCE_DIR, CXX, GENERATOR.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)
fresh_directory(${WORK_DIR})

# Fails unless the files below PREFIX are exactly EXPECTED (paths relative to it) and, when
# QUELLON is set, Quellon's runtime library besides.
function(expect_installed prefix quellon)
    file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
    list(FILTER installed EXCLUDE REGEX "[Qq]uellon")
    expect_text("the consumer's own installed files" "${installed}" "share/consumer/CMakeLists.txt")
    file(GLOB_RECURSE runtime ${prefix}/*/libquellon_runtime.so.*)
    if(quellon AND NOT runtime)
        message(FATAL_ERROR "QUELLON_INSTALL=ON installed no Quellon library below ${prefix}")
    elseif(NOT quellon AND runtime)
        message(FATAL_ERROR "the consumer's install holds Quellon's ${runtime}")
    endif()
endfunction()

function(check_compile_commands build)
    file(READ ${build}/compile_commands.json commands)
    string(JSON count LENGTH "${commands}")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
        string(JSON file GET "${commands}" ${index} file)
        string(JSON command GET "${commands}" ${index} command)
        if(command MATCHES " -W(all|extra|error)( |$)")
            message(FATAL_ERROR "Quellon's warning flags reached ${file}:\n${command}")
        endif()
        if(file MATCHES "/examples/host/main\\.cpp$")
            set(host_command "${command}")
        endif()
    endforeach()
    if(NOT host_command MATCHES "-std=(c|gnu)\\+\\+20" OR NOT host_command MATCHES
                                                           "-DCONSUMER_OPTION")
        message(FATAL_ERROR "the host is not built with C++20 and the consumer's own option:\n"
                            "${host_command}")
    endif()
endfunction()

foreach(route add_subdirectory FetchContent)
    set(build ${WORK_DIR}/${route})
    run("configure the consumer (${route})" ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/consumer
        -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Debug
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
        -DQUELLON_SOURCE_DIR=${SOURCE_DIR} -DROUTE=${route})
    run("build the consumer (${route})" ${CMAKE_COMMAND} --build ${build} --parallel 8)
    expect_host_works(${build}/quellon_host)
    check_compile_commands(${build})
    run("install the consumer (${route})" ${CMAKE_COMMAND} --install ${build}
        --prefix ${WORK_DIR}/${route}-prefix)
    expect_installed(${WORK_DIR}/${route}-prefix OFF)
endforeach()

# A consumer whose own flags are strict warnings as errors builds Quellon's sources cleanly.
set(strict ${WORK_DIR}/strict)
run("configure the strict consumer" ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/consumer
    -B ${strict} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DQUELLON_SOURCE_DIR=${SOURCE_DIR} -DSTRICT=ON)
run("build the strict consumer" ${CMAKE_COMMAND} --build ${strict} --parallel 8)
expect_host_works(${strict}/quellon_host)

# Asked for, the consumer's install holds Quellon's files as well.
run("configure the consumer with QUELLON_INSTALL" ${CMAKE_COMMAND}
    -S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${build} -DQUELLON_INSTALL=ON)
run("build the consumer with QUELLON_INSTALL" ${CMAKE_COMMAND} --build ${build} --parallel 8)
run("install the consumer with QUELLON_INSTALL" ${CMAKE_COMMAND} --install ${build}
    --prefix ${WORK_DIR}/with-quellon-prefix)
expect_installed(${WORK_DIR}/with-quellon-prefix ON)
