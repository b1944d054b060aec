# Runs qconfig on a fresh copy of the example profile and shows each command with its output.
# Arguments: QCONFIG (the program), PROFILE (the example), WORK_DIR (where the copy goes).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY_FILE ${PROFILE} ${WORK_DIR}/vantle.ini)
set(copy ${WORK_DIR}/vantle.ini)

# Shows and runs qconfig with the given arguments on the copy; stops the demo when it fails.
function(qconfig)
    string(JOIN " " shown ${ARGN})
    message("\n$ qconfig ${shown}")
    execute_process(COMMAND ${QCONFIG} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "qconfig ${shown} ended with status ${status}")
    endif()
endfunction()

message("The demo works on ${copy}")
qconfig(--file vantle.ini list)
qconfig(--file vantle.ini list Directories)
qconfig(--file vantle.ini resolve Directories/Bookmark-Dir)
qconfig(--file vantle.ini resolve Directories/Work-Path)
qconfig(--file vantle.ini resolve Directories/Explorer)
qconfig(--file vantle.ini --events set Directories/Work-Path "$(user)/projects")
qconfig(--file vantle.ini resolve Directories/Work-Path)
qconfig(--file vantle.ini subst "language $(vlang), work files at $(workdirurl)")
qconfig(services)
qconfig(--version)
