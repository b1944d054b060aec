# Installs the build at a prefix of its own and builds the example host against it with
# find_package(Quellon), then runs the host and the checks of package-variables/.
# Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, CXX, CXX_FLAGS (sanitizer flags or empty), GENERATOR.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)
fresh_directory(${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
install_build(${prefix})

set(consumer_options -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
                     "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DCMAKE_BUILD_TYPE=Release)
run("configure the host" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/host -B ${WORK_DIR}/host
    ${consumer_options})
run("build the host" ${CMAKE_COMMAND} --build ${WORK_DIR}/host)
expect_host_works(${WORK_DIR}/host/quellon_host)

run("the package's variables and targets" ${CMAKE_COMMAND}
    -S ${CMAKE_CURRENT_LIST_DIR}/package-variables -B ${WORK_DIR}/package-variables
    ${consumer_options} -DEXPECTED_PREFIX=${prefix})
run("every component of the package by name" ${CMAKE_COMMAND}
    -S ${CMAKE_CURRENT_LIST_DIR}/package-variables -B ${WORK_DIR}/package-components
    ${consumer_options} -DEXPECTED_PREFIX=${prefix} -DCOMPONENTS=runtime,component,settings,qconfig)
run_failing("a component the package lacks" 1
    "Quellon has no component \"nosuch\""
    ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/package-variables -B ${WORK_DIR}/package-nosuch
    ${consumer_options} -DEXPECTED_PREFIX=${prefix} -DCOMPONENTS=settings,nosuch)
