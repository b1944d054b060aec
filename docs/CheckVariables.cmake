# Fails when the HTML reference in HTML lost the configuration manager's $(name) variables: the
# page of XConfigManager must name $(inst) and $(userurl), and no page may hold an empty code
# span, which is what Doxygen leaves of a variable it took for an environment variable.
# Run as cmake -DHTML=<folder> -P CheckVariables.cmake
file(READ ${HTML}/classXConfigManager.html page)
foreach(variable "$(inst)" "$(userurl)")
    string(FIND "${page}" "<code>${variable}</code>" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the reference's XConfigManager page lacks ${variable}")
    endif()
endforeach()
file(GLOB pages ${HTML}/*.html)
foreach(html IN LISTS pages)
    file(READ ${html} text)
    string(FIND "${text}" "<code></code>" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${html} holds an empty code span: a $(name) variable was lost")
    endif()
endforeach()
