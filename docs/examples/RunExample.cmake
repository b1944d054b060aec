# Runs one example program of the documentation on a fresh copy of the fixture profile and
# compares what it prints with the expected output, in which <dir> stands for the copy's folder
# and <dir-url> for that folder as a file URL. Run as
#   cmake -DPROGRAM=<example> -DPROFILE=<fixture> -DEXPECTED=<file> -DWORK_DIR=<folder>
#         -P RunExample.cmake

# The file URL of an absolute path: every byte but the unreserved ones and "/" as %XX.
function(file_url path out)
    set(url "file://")
    string(LENGTH "${path}" length)
    math(EXPR last "${length} - 1")
    foreach(index RANGE ${last})
        string(SUBSTRING "${path}" ${index} 1 byte)
        if(byte MATCHES "^[A-Za-z0-9._~/-]$")
            string(APPEND url "${byte}")
        else()
            string(HEX "${byte}" hex)
            string(TOUPPER "${hex}" hex)
            string(APPEND url "%${hex}")
        endif()
    endforeach()
    set(${out} "${url}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(name ${PROFILE} NAME)
file(COPY_FILE ${PROFILE} ${WORK_DIR}/${name})

execute_process(COMMAND ${PROGRAM} ${WORK_DIR}/${name} RESULT_VARIABLE status
                OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 60)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ended with ${status}:\n${output}${errors}")
endif()

file(READ ${EXPECTED} expected)
file_url("${WORK_DIR}" work_url)
string(REPLACE "<dir-url>" "${work_url}" expected "${expected}")
string(REPLACE "<dir>" "${WORK_DIR}" expected "${expected}")
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} printed:\n${output}\nexpected:\n${expected}")
endif()
message(STATUS "${PROGRAM}: output as expected")
