# Helpers of the install and package tests, which are CMake scripts (cmake -P).

# Runs the command; fails the test with its output when it does not end with status 0. The
# command's standard output is left in last_output.
function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

# Runs the command and expects it to fail with STATUS and a standard error that matches PATTERN.
function(run_failing what status pattern)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE actual OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(NOT actual STREQUAL "${status}" OR NOT err MATCHES "${pattern}")
        message(FATAL_ERROR "${what}: expected status ${status} and an error matching "
                            "'${pattern}', got ${actual}:\n${out}\n${err}")
    endif()
endfunction()

# Fails the test when TEXT is not EXPECTED.
function(expect_text what text expected)
    if(NOT text STREQUAL expected)
        message(FATAL_ERROR "${what}: expected '${expected}', got '${text}'")
    endif()
endfunction()

# Empties DIRECTORY (made when missing).
function(fresh_directory directory)
    file(REMOVE_RECURSE ${directory})
    file(MAKE_DIRECTORY ${directory})
endfunction()

# Installs the build in BUILD_DIR into PREFIX, which is emptied first.
function(install_build prefix)
    fresh_directory(${prefix})
    run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endfunction()

# Runs the host HOST on a new profile in WORK_DIR and checks that it printed the resolved entry.
function(expect_host_works host)
    set(profile ${WORK_DIR}/host-profile.ini)
    file(REMOVE ${profile})
    run("run ${host}" ${host} ${profile})
    expect_text("${host} printed" "${last_output}" "${WORK_DIR}/work\n")
    file(READ ${profile} written)
    expect_text("the profile written by ${host}" "${written}"
                "[Directories]\nWork-Path=$(user)/work\n")
endfunction()
