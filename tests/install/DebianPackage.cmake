# Makes the Debian packages of the build with CPack and checks what a distribution expects of
# them: one package per part (the run-time libraries named after their sonames, the development
# files, the tool), each with its metadata, its files in the multiarch library folder and nothing
# of the build, the dependencies between them, and lintian's verdict where lintian is installed.
# Then it unpacks them all into one root and runs the unpacked qconfig, which must find its
# libraries by itself. Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, VERSION (the project's),
# LIBDIR (the library folder below the prefix).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)
fresh_directory(${WORK_DIR})

run("cpack" cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/cpack)
string(REGEX MATCH "^[0-9]+" major "${VERSION}")
set(runtime libquellon-runtime${major})
set(settings libquellon-settings${major})
set(packages ${runtime} ${settings} libquellon-dev qconfig)
file(GLOB debs ${WORK_DIR}/cpack/*.deb)
list(LENGTH debs count)
expect_text("Debian packages made" "${count}" 4)

run("dpkg --print-architecture" dpkg --print-architecture)
string(STRIP "${last_output}" architecture)
if(NOT LIBDIR MATCHES "^lib/[a-z0-9_]+-linux-gnu[a-z]*$")
    message(FATAL_ERROR "the libraries go to ${LIBDIR}, not to the multiarch folder")
endif()

function(expect_field deb field pattern)
    run("dpkg-deb --field ${field}" dpkg-deb --field ${deb} ${field})
    if(NOT last_output MATCHES "${pattern}")
        message(FATAL_ERROR "${deb}'s ${field} is '${last_output}', not '${pattern}'")
    endif()
endfunction()

# Each package: its fields, and the files that only it holds.
set(lib ./usr/${LIBDIR})
set(exact "\\(= ${VERSION}\\)")
set(files_${runtime} ${lib}/libquellon_runtime.so.${major} ${lib}/libquellon_runtime.so.${VERSION}
    ${lib}/libquellon_config.so)
set(depends_${runtime} "libc6 \\(>= [0-9.]+\\)" "libstdc\\+\\+6 \\(>= [0-9.]+\\)")
set(files_${settings} ${lib}/libquellon_settings.so.${major}
    ${lib}/libquellon_settings.so.${VERSION})
set(depends_${settings} "${runtime} ${exact}")
set(files_libquellon-dev ${lib}/libquellon_runtime.so ${lib}/libquellon_settings.so
    ./usr/include/quellon/settings/Settings.hpp ./usr/include/quellon/runtime/XRegistryKey.hpp
    ./usr/include/quellon/runtime/XConfigManager.hpp ./usr/include/quellon/platform/DirEntry.hpp
    ./usr/include/quellon/component/ComponentEntry.hpp
    ./usr/include/quellon/component/VersionInfo.hpp
    ${lib}/cmake/Quellon/QuellonConfig.cmake ${lib}/cmake/Quellon/QuellonConfigVersion.cmake
    ${lib}/cmake/Quellon/QuellonTargets.cmake ${lib}/pkgconfig/quellon.pc
    ${lib}/pkgconfig/quellon-settings.pc)
set(depends_libquellon-dev "${runtime} ${exact}" "${settings} ${exact}")
set(files_qconfig ./usr/bin/qconfig ./usr/share/man/man1/qconfig.1.gz
    ./usr/share/bash-completion/completions/qconfig)
set(depends_qconfig "${runtime} ${exact}" "${settings} ${exact}")

set(root ${WORK_DIR}/unpacked)
foreach(package IN LISTS packages)
    set(deb ${WORK_DIR}/cpack/${package}_${VERSION}_${architecture}.deb)
    if(NOT EXISTS ${deb})
        message(FATAL_ERROR "no package ${package}: cpack made ${debs}")
    endif()
    expect_field(${deb} Package "^${package}\n$")
    expect_field(${deb} Version "^${VERSION}\n$")
    expect_field(${deb} Architecture "^${architecture}\n$")
    expect_field(${deb} Maintainer "^The Quellon developers <[^ ]+@[^ ]+>\n$")
    expect_field(${deb} Description "^[a-z].*\n .*settings library")
    foreach(dependency IN LISTS depends_${package})
        expect_field(${deb} Depends "(^|, )${dependency}(,|\n)")
    endforeach()

    run("dpkg-deb --contents" dpkg-deb --contents ${deb})
    string(REGEX MATCHALL "\\./usr/[^ \n]*" paths "${last_output}")
    set(doc ./usr/share/doc/${package})
    foreach(path IN LISTS files_${package} ITEMS ${doc}/copyright ${doc}/changelog.gz)
        if(NOT path IN_LIST paths)
            message(FATAL_ERROR "${package} lacks ${path}; it holds:\n${last_output}")
        endif()
    endforeach()
    foreach(path IN LISTS paths)
        if(path MATCHES "\\.(a|o|cpp)$|test|gtest|qconfig_host|config_core")
            message(FATAL_ERROR "${package} holds ${path}, which belongs to the build")
        endif()
    endforeach()
    run("dpkg-deb --extract" dpkg-deb --extract ${deb} ${root})
    file(READ ${SOURCE_DIR}/LICENSE licence)
    file(READ ${root}/usr/share/doc/${package}/copyright copyright)
    expect_text("${package}'s copyright file" "${copyright}" "${licence}")
endforeach()

# lintian: no error, and no warning but the one the packaging explains (CPack's maintainer
# scripts call ldconfig beside the trigger).
find_program(lintian lintian)
if(lintian)
    file(GLOB debs ${WORK_DIR}/cpack/*.deb)
    execute_process(COMMAND ${lintian} --tag-display-limit 0 ${debs} OUTPUT_VARIABLE verdict
                    ERROR_QUIET)
    string(REGEX REPLACE "[^\n]*maintscript-calls-ldconfig[^\n]*\n" "" rest "${verdict}")
    if(rest MATCHES "(^|\n)[EW]: ")
        message(FATAL_ERROR "lintian found:\n${verdict}")
    endif()
endif()

# Installed programs and libraries carry no symbols or debug information.
foreach(binary usr/bin/qconfig usr/${LIBDIR}/libquellon_config.so
               usr/${LIBDIR}/libquellon_runtime.so.${major}
               usr/${LIBDIR}/libquellon_settings.so.${major})
    run("file ${binary}" file -L ${root}/${binary})
    if(NOT last_output MATCHES ", stripped")
        message(FATAL_ERROR "${binary} is not stripped: ${last_output}")
    endif()
endforeach()

# The unpacked qconfig finds the runtime and the component below its own folder.
set(ENV{LD_LIBRARY_PATH} "")
set(qconfig ${root}/usr/bin/qconfig)
run("unpacked qconfig --version" ${qconfig} --version)
if(NOT last_output MATCHES "^qconfig \\(Quellon\\) ${VERSION}\nquellon_config [0-9]+[a-z] build ")
    message(FATAL_ERROR "the unpacked qconfig --version printed '${last_output}'")
endif()
file(COPY_FILE ${SOURCE_DIR}/examples/vantle.ini ${WORK_DIR}/vantle.ini)
run("unpacked qconfig get" ${qconfig} --file ${WORK_DIR}/vantle.ini get Directories/Temp)
expect_text("unpacked qconfig get Directories/Temp" "${last_output}" "/tmp\n")

# The pkg-config file names the unpacked component, wherever the tree lies.
set(ENV{PKG_CONFIG_PATH} ${root}/usr/${LIBDIR}/pkgconfig)
run("pkg-config on the unpacked tree" pkg-config --variable=component quellon)
string(STRIP "${last_output}" component)
file(REAL_PATH ${component} component)
file(REAL_PATH ${root}/usr/${LIBDIR}/libquellon_config.so unpacked_component)
expect_text("the unpacked package's component" "${component}" "${unpacked_component}")
