# Makes the Debian package of the build with CPack, checks its metadata and its contents, unpacks
# it with dpkg-deb and runs the unpacked qconfig, which must find its libraries by itself.
# Arguments: BUILD_DIR, WORK_DIR, SOURCE_DIR, VERSION (the project's), LIBDIR (the library folder
# below the prefix).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)
fresh_directory(${WORK_DIR})

run("cpack" cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/cpack)
file(GLOB deb ${WORK_DIR}/cpack/*.deb)
list(LENGTH deb count)
expect_text("Debian packages made" "${count}" 1)

# Metadata: the name, the version, the architecture and the dependencies dpkg-shlibdeps found.
function(expect_field field pattern)
    run("dpkg-deb --field ${field}" dpkg-deb --field ${deb} ${field})
    if(NOT last_output MATCHES "${pattern}")
        message(FATAL_ERROR "the package's ${field} is '${last_output}', not '${pattern}'")
    endif()
endfunction()
run("dpkg --print-architecture" dpkg --print-architecture)
string(STRIP "${last_output}" architecture)
expect_field(Package "^quellon\n$")
expect_field(Version "^${VERSION}\n$")
expect_field(Architecture "^${architecture}\n$")
expect_field(Maintainer "^The Quellon developers\n$")
expect_field(Depends "(^|, )libc6 \\(>= [0-9.]+\\)(,|\n)")
expect_field(Depends "(^|, )libstdc\\+\\+6 \\(>= [0-9.]+\\)(,|\n)")
expect_field(Description "^Profile files as a registry of keys")

# Contents: every file a host, a packager or a user needs, and nothing of the build or the tests.
run("dpkg-deb --contents" dpkg-deb --contents ${deb})
string(REGEX MATCHALL "\\./usr/[^ \n]*" paths "${last_output}")
set(lib ./usr/${LIBDIR})
set(expected
    ./usr/bin/qconfig
    ${lib}/libquellon_runtime.so ${lib}/libquellon_runtime.so.1
    ${lib}/libquellon_runtime.so.${VERSION} ${lib}/libquellon_config.so
    ${lib}/libquellon_settings.so.1 ./usr/include/quellon/settings/Settings.hpp
    ./usr/include/quellon/runtime/XRegistryKey.hpp ./usr/include/quellon/runtime/XConfigManager.hpp
    ./usr/include/quellon/platform/DirEntry.hpp ./usr/include/quellon/component/ComponentEntry.hpp
    ./usr/include/quellon/component/VersionInfo.hpp
    ${lib}/cmake/Quellon/QuellonConfig.cmake ${lib}/cmake/Quellon/QuellonConfigVersion.cmake
    ${lib}/cmake/Quellon/QuellonTargets.cmake ${lib}/pkgconfig/quellon.pc
    ./usr/share/doc/quellon/copyright ./usr/share/doc/quellon/CHANGELOG.md)
if(EXISTS ${SOURCE_DIR}/tools/qconfig/qconfig.1)
    list(APPEND expected ./usr/share/man/man1/qconfig.1)
endif()
foreach(path IN LISTS expected)
    if(NOT path IN_LIST paths)
        message(FATAL_ERROR "the package lacks ${path}; it holds:\n${last_output}")
    endif()
endforeach()
foreach(path IN LISTS paths)
    if(path MATCHES "\\.(a|o|cpp)$|test|gtest|qconfig_host|config_core")
        message(FATAL_ERROR "the package holds ${path}, which belongs to the build")
    endif()
endforeach()

set(root ${WORK_DIR}/unpacked)
run("dpkg-deb --extract" dpkg-deb --extract ${deb} ${root})
file(READ ${SOURCE_DIR}/LICENSE licence)
file(READ ${root}/usr/share/doc/quellon/copyright copyright)
expect_text("the package's copyright file" "${copyright}" "${licence}")

# Installed programs and libraries carry no symbols or debug information.
foreach(binary usr/bin/qconfig usr/${LIBDIR}/libquellon_config.so
               usr/${LIBDIR}/libquellon_runtime.so.1 usr/${LIBDIR}/libquellon_settings.so.1)
    run("file ${binary}" file -L ${root}/${binary})
    if(NOT last_output MATCHES ", stripped")
        message(FATAL_ERROR "${binary} is not stripped: ${last_output}")
    endif()
endforeach()

# The unpacked qconfig finds the runtime and the component below its own folder.
set(ENV{LD_LIBRARY_PATH} "")
set(qconfig ${root}/usr/bin/qconfig)
run("unpacked qconfig --version" ${qconfig} --version)
if(NOT last_output MATCHES "^qconfig \\(Quellon\\) [0-9.]+\nquellon_config [0-9]+[a-z] build ")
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
