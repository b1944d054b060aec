# Installs the build at a prefix of its own and builds the example host against it with
# pkg-config, by the script the README shows, then runs it. The host must also fail cleanly, with
# the loader's message, when its component library is missing or is not the component.
# Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, CXX, CXX_FLAGS (sanitizer flags or empty).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)
fresh_directory(${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
install_build(${prefix})

file(GLOB_RECURSE pc_files ${prefix}/*/quellon.pc)
list(LENGTH pc_files count)
expect_text("quellon.pc files installed" "${count}" 1)
get_filename_component(pc_dir ${pc_files} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
set(ENV{CXX} ${CXX})
set(ENV{CXXFLAGS} "${CXX_FLAGS}")

set(host_dir ${WORK_DIR}/host)
file(COPY ${SOURCE_DIR}/examples/host/ DESTINATION ${host_dir})
execute_process(COMMAND sh ${host_dir}/build-with-pkg-config.sh WORKING_DIRECTORY ${host_dir}
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "build-with-pkg-config.sh failed (${status}):\n${err}")
endif()
expect_host_works(${host_dir}/quellon_host)

run("pkg-config --libs quellon-settings" pkg-config --libs quellon-settings)
if(NOT last_output MATCHES "-lquellon_settings" OR NOT last_output MATCHES "-lquellon_runtime")
    message(FATAL_ERROR "quellon-settings links '${last_output}'")
endif()

run("pkg-config component" pkg-config --variable=component quellon)
string(STRIP "${last_output}" component)
file(GLOB_RECURSE runtime_library ${prefix}/libquellon_runtime.so.2)
file(RENAME ${component} ${component}.moved)
run_failing("host without its component" 1 "^quellon_host: .*libquellon_config\\.so"
            ${host_dir}/quellon_host ${WORK_DIR}/missing.ini)
file(COPY_FILE ${runtime_library} ${component})
run_failing("host with a library that is not the component" 1
            "^quellon_host: .*exService_getSmartFactory" ${host_dir}/quellon_host
            ${WORK_DIR}/missing.ini)
