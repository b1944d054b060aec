# What `cmake --install` puts into the prefix: the runtime, the component library and the settings
# library, the headers a host and an application need, qconfig (and its manual page when the
# source tree has one), the CMake package (find_package(Quellon) with the imported targets
# Quellon::runtime, Quellon::component, Quellon::settings and Quellon::qconfig and the variable
# QUELLON_COMPONENT), the pkg-config files quellon.pc and quellon-settings.pc, and the licence and
# the change log in share/doc/quellon.
include(CMakePackageConfigHelpers)

# Runs before every other install rule, so each program and library is stripped as it is copied.
if(QUELLON_STRIP_ON_INSTALL)
    install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
endif()

set(quellon_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quellon)
set(quellon_header_dir ${CMAKE_INSTALL_INCLUDEDIR}/quellon)
set(quellon_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/quellon)

set_target_properties(quellon_runtime PROPERTIES EXPORT_NAME runtime)
set_target_properties(quellon_config PROPERTIES EXPORT_NAME component)
set_target_properties(quellon_settings PROPERTIES EXPORT_NAME settings)
install(TARGETS quellon_runtime quellon_config quellon_settings qconfig EXPORT QuellonTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(folder runtime platform settings)
    file(GLOB quellon_${folder}_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.hpp)
    install(FILES ${quellon_${folder}_headers} DESTINATION ${quellon_header_dir}/${folder})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/component/ComponentEntry.hpp
              ${PROJECT_SOURCE_DIR}/component/VersionInfo.hpp
        DESTINATION ${quellon_header_dir}/component)

set(qconfig_manual ${PROJECT_SOURCE_DIR}/tools/qconfig/qconfig.1)
if(EXISTS ${qconfig_manual})
    install(FILES ${qconfig_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Debian looks for a package's licence in share/doc/<package>/copyright.
install(FILES ${QUELLON_LICENSE_FILE} DESTINATION ${quellon_doc_dir} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${quellon_doc_dir})

install(EXPORT QuellonTargets NAMESPACE Quellon:: DESTINATION ${quellon_package_dir})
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
        DESTINATION ${quellon_package_dir})

# The pkg-config file finds the prefix from its own place, so the installation can be moved.
set(quellon_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QUELLON_PC_PREFIX_FROM_HERE ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QUELLON_PC_PREFIX_FROM_HERE "${QUELLON_PC_PREFIX_FROM_HERE}")
foreach(pc quellon quellon-settings)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${quellon_pkgconfig_dir})
endforeach()
