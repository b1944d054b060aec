# Builds the outside project consumer/, which brings in the source tree with add_subdirectory
# (through the example host), without GoogleTest, and runs the host. The compile commands show
# that Quellon's own flags stay on its targets: the host gets C++20 and no warning flags.
# Arguments: WORK_DIR, SOURCE_DIR, CXX, GENERATOR.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)
fresh_directory(${WORK_DIR})
set(build ${WORK_DIR}/build)

run("configure the consumer" ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/consumer -B ${build}
    -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Debug
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    -DQUELLON_SOURCE_DIR=${SOURCE_DIR})
run("build the consumer" ${CMAKE_COMMAND} --build ${build} --parallel 8)
expect_host_works(${build}/host/quellon_host)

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
if(NOT host_command MATCHES "-std=(c|gnu)\\+\\+20" OR NOT host_command MATCHES "-DCONSUMER_OPTION")
    message(FATAL_ERROR "the host is not built with C++20 and the consumer's own option:\n"
                        "${host_command}")
endif()
