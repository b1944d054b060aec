# A quick check of a build: qconfig prints the library's version record and reads an entry of a
# copy of the example profile.
# Arguments: QCONFIG (the program), PROFILE (the example), WORK_DIR.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)
fresh_directory(${WORK_DIR})

run("qconfig --version" ${QCONFIG} --version)
if(NOT last_output MATCHES "^qconfig \\(Quellon\\) [0-9.]+\nquellon_config [0-9]+[a-z] build [0-9]+, built ")
    message(FATAL_ERROR "qconfig --version printed '${last_output}'")
endif()

file(COPY_FILE ${PROFILE} ${WORK_DIR}/vantle.ini)
run("qconfig get" ${QCONFIG} --file ${WORK_DIR}/vantle.ini get User/Name)
expect_text("qconfig get User/Name" "${last_output}" "Ada Lindqvist\n")
