# Installs BUILD_DIR into a prefix below WORK_DIR, then builds the host of HOST_SOURCE against it
# with find_package and with pkg-config, runs both, and runs the installed qconfig without options.
# Arguments: BUILD_DIR, WORK_DIR, HOST_SOURCE, CXX, CXX_FLAGS (sanitizer flags or empty), GENERATOR.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Runs the command; fails the test with its output when it does not end with status 0.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
file(GLOB_RECURSE package_configs ${prefix}/*/QuellonConfig.cmake)
file(GLOB_RECURSE pc_files ${prefix}/*/quellon.pc)
if(NOT package_configs OR NOT pc_files)
    message(FATAL_ERROR "the installation lacks QuellonConfig.cmake or quellon.pc")
endif()

# With find_package.
run("configure the host" ${CMAKE_COMMAND} -S ${HOST_SOURCE} -B ${WORK_DIR}/host -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=Release)
run("build the host" ${CMAKE_COMMAND} --build ${WORK_DIR}/host)
run("run the host" ${WORK_DIR}/host/quellon_host ${WORK_DIR}/cmake-host.ini)
if(NOT last_output STREQUAL "${WORK_DIR}/work\n")
    message(FATAL_ERROR "the host printed '${last_output}', not '${WORK_DIR}/work'")
endif()

# With pkg-config.
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
run("pkg-config" pkg-config --cflags --libs quellon)
separate_arguments(pc_flags UNIX_COMMAND "${last_output}")
run("pkg-config component" pkg-config --variable=component quellon)
string(STRIP "${last_output}" component)
run("pkg-config libdir" pkg-config --variable=libdir quellon)
string(STRIP "${last_output}" libdir)
separate_arguments(extra_flags UNIX_COMMAND "${CXX_FLAGS}")
run("compile the host with pkg-config" ${CXX} -std=c++20 ${extra_flags}
    "-DQUELLON_COMPONENT=\"${component}\"" ${HOST_SOURCE}/main.cpp -o ${WORK_DIR}/pc-host
    ${pc_flags} -ldl "-Wl,-rpath,${libdir}")
run("run the pkg-config host" ${WORK_DIR}/pc-host ${WORK_DIR}/pc-host.ini)
if(NOT last_output STREQUAL "${WORK_DIR}/work\n")
    message(FATAL_ERROR "the pkg-config host printed '${last_output}'")
endif()

# The installed qconfig finds its component library by itself.
file(GLOB_RECURSE installed_qconfig ${prefix}/bin/qconfig)
run("installed qconfig" ${installed_qconfig} services)
if(NOT last_output MATCHES "com.dorvik.quellon.comp.extensions.SpecialConfigManager")
    message(FATAL_ERROR "installed qconfig listed no services:\n${last_output}")
endif()
