# What `cmake --install` puts into the prefix: the runtime, the component library and the settings
# library, the headers a host and an application need, qconfig with its manual page and bash
# completion, the CMake package (find_package(Quellon) with the imported targets Quellon::runtime,
# Quellon::component, Quellon::settings and Quellon::qconfig and the variable QUELLON_COMPONENT),
# the pkg-config files quellon.pc and quellon-settings.pc, and the licence and the change log.
#
# Every rule belongs to one install component, and each component becomes one Debian package
# (cmake/QuellonPackage.cmake), whose name quellon_package_name() gives:
#   runtime      the runtime library and the component library a host loads
#   settings     the settings library of applications
#   development  the headers, the links to the libraries, the CMake and pkg-config files
#   tool         qconfig, its manual page and its completion
# `cmake --install BUILD --component NAME` installs one of them.
include(CMakePackageConfigHelpers)

# The Debian package of an install component: the run-time libraries are named after their soname.
function(quellon_package_name component result)
    set(runtime libquellon-runtime${PROJECT_VERSION_MAJOR})
    set(settings libquellon-settings${PROJECT_VERSION_MAJOR})
    set(development libquellon-dev)
    set(tool qconfig)
    set(${result} ${${component}} PARENT_SCOPE)
endfunction()

# Runs before every other install rule, so each program and library is stripped as it is copied.
if(QUELLON_STRIP_ON_INSTALL)
    install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)" ALL_COMPONENTS)
endif()

set(quellon_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quellon)
set(quellon_header_dir ${CMAKE_INSTALL_INCLUDEDIR}/quellon)

set_target_properties(quellon_runtime PROPERTIES EXPORT_NAME runtime)
set_target_properties(quellon_config PROPERTIES EXPORT_NAME component)
set_target_properties(quellon_settings PROPERTIES EXPORT_NAME settings)
install(TARGETS quellon_runtime quellon_config EXPORT QuellonTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development)
install(TARGETS quellon_settings EXPORT QuellonTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT settings
                NAMELINK_COMPONENT development)
if(TARGET qconfig)
    install(TARGETS qconfig EXPORT QuellonTargets
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
endif()

foreach(folder runtime platform settings)
    file(GLOB quellon_${folder}_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/quellon/${folder}/*.hpp)
    install(FILES ${quellon_${folder}_headers} DESTINATION ${quellon_header_dir}/${folder}
            COMPONENT development)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/src/quellon/component/ComponentEntry.hpp
              ${PROJECT_SOURCE_DIR}/src/quellon/component/VersionInfo.hpp
        DESTINATION ${quellon_header_dir}/component COMPONENT development)

# Each package's documentation folder holds the licence as copyright (where Debian looks for it),
# the project's change log, and changelog.gz, the short change log of the package itself that
# Debian's tools read (cmake/debian-changelog.in).
set(quellon_install_components runtime settings development)
if(TARGET qconfig)
    list(APPEND quellon_install_components tool)
endif()
foreach(component IN LISTS quellon_install_components)
    quellon_package_name(${component} package)
    set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
    set(QUELLON_PACKAGE ${package})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.in
                   ${PROJECT_BINARY_DIR}/packaging/${package}/changelog @ONLY)
    install(FILES ${QUELLON_LICENSE_FILE} DESTINATION ${doc_dir} RENAME copyright
            COMPONENT ${component})
    install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${doc_dir}
            COMPONENT ${component})
    if(QUELLON_GZIP)
        set(changelog ${PROJECT_BINARY_DIR}/packaging/${package}/changelog)
        execute_process(COMMAND ${QUELLON_GZIP} -9nf ${changelog})
        install(FILES ${changelog}.gz DESTINATION ${doc_dir} COMPONENT ${component})
    endif()
endforeach()

# Read by lintian when it checks the runtime package; installed with that component only, not by a
# plain `cmake --install`.
quellon_package_name(runtime runtime_package)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides RENAME ${runtime_package}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT runtime
        EXCLUDE_FROM_ALL)

install(EXPORT QuellonTargets NAMESPACE Quellon:: DESTINATION ${quellon_package_dir}
        COMPONENT development)
set(component_name ${CMAKE_SHARED_LIBRARY_PREFIX}quellon_config${CMAKE_SHARED_LIBRARY_SUFFIX})
set(QUELLON_COMPONENT_FILE ${CMAKE_INSTALL_LIBDIR}/${component_name})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuellonConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/QuellonConfig.cmake
                              INSTALL_DESTINATION ${quellon_package_dir}
                              PATH_VARS QUELLON_COMPONENT_FILE)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuellonConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuellonConfig.cmake
              ${PROJECT_BINARY_DIR}/QuellonConfigVersion.cmake
        DESTINATION ${quellon_package_dir} COMPONENT development)

# The pkg-config file finds the prefix from its own place, so the installation can be moved.
set(quellon_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QUELLON_PC_PREFIX_FROM_HERE ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QUELLON_PC_PREFIX_FROM_HERE "${QUELLON_PC_PREFIX_FROM_HERE}")
foreach(pc quellon quellon-settings)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${quellon_pkgconfig_dir}
            COMPONENT development)
endforeach()
