# The packages CPack makes from the installation (`cpack` in the build tree, or the package step of
# the release workflow): a tarball of the whole installation, and one Debian package per install
# component (cmake/QuellonInstall.cmake):
#   libquellon-runtime2   the runtime library and the component library
#   libquellon-settings2  the settings library; needs libquellon-runtime2
#   libquellon-dev        headers, library links, CMake and pkg-config files; needs both libraries
#   qconfig               the command-line tool; needs both libraries
# The dependencies on other packages are those dpkg-shlibdeps finds in the programs and
# libraries, so building the packages needs dpkg-dev and file; those among Quellon's own packages
# are exact versions, since they are built together.
set(CPACK_PACKAGE_NAME quellon)
set(CPACK_PACKAGE_VENDOR "The Quellon developers")
set(CPACK_PACKAGE_CONTACT "${QUELLON_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${QUELLON_LICENSE_FILE})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})
set(CPACK_COMPONENTS_ALL ${quellon_install_components})
set(CPACK_TGZ_COMPONENT_INSTALL OFF)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUELLON_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps looks at one package at a time; Quellon's libraries that the others link are
# found in the build tree, and the dependencies on their packages are given below.
get_target_property(runtime_build_dir quellon_runtime BINARY_DIR)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${runtime_build_dir}
    ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})

# The summary and the paragraphs of each package, as `apt show` prints them (lines of at most 80
# characters; Debian's control format marks continuation lines itself). The project's summary is
# empty, so that CPack puts each package's own first.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(quellon_about
    "Quellon presents plain-text profile files (named [sections] of entry=value
lines) as a registry of keys, with a configuration manager on top that
resolves $(name) variables, saves atomically under a lock and tells listeners
of changes. Its settings library gives applications typed values with
defaults, change callbacks and the watching of outside edits.")

function(quellon_debian_package component section summary about depends)
    quellon_package_name(${component} package)
    string(TOUPPER ${component} key)
    set(CPACK_DEBIAN_${key}_PACKAGE_NAME ${package} PARENT_SCOPE)
    set(CPACK_DEBIAN_${key}_FILE_NAME DEB-DEFAULT PARENT_SCOPE)
    set(CPACK_DEBIAN_${key}_PACKAGE_SECTION ${section} PARENT_SCOPE)
    set(CPACK_COMPONENT_${key}_DESCRIPTION "${summary}\n${quellon_about}\n.\n${about}"
        PARENT_SCOPE)
    set(CPACK_DEBIAN_${key}_PACKAGE_DEPENDS "${depends}" PARENT_SCOPE)
endfunction()

quellon_package_name(runtime runtime_package)
quellon_package_name(settings settings_package)
set(exact "(= ${PROJECT_VERSION})")
quellon_debian_package(runtime libs "profile files as a registry of keys - run-time libraries"
    "This package holds the runtime library that hosts link and the component\n\
library that they load at run time." "")
quellon_debian_package(settings libs "profile files as a registry of keys - settings library"
    "This package holds the settings library, the C++ API for applications."
    "${runtime_package} ${exact}")
quellon_debian_package(development libdevel
    "profile files as a registry of keys - development files"
    "This package holds the C++20 headers, the CMake package\n\
(find_package(Quellon)) and the pkg-config files quellon and quellon-settings."
    "${runtime_package} ${exact}, ${settings_package} ${exact}")
quellon_debian_package(tool utils "command-line tool for profile files"
    "This package holds qconfig, which reads, lists, changes and watches the\n\
entries of a profile from the shell and from scripts."
    "${runtime_package} ${exact}, ${settings_package} ${exact}")

# Each library package says which package provides its soname (the shlibs file, which
# dpkg-shlibdeps reads when other packages link the library), and ldconfig runs through dpkg's
# trigger, once for all packages installed together (CPack's maintainer scripts call ldconfig as
# well, which lintian warns of). The component library is loaded by its file
# name and has no soname by design; the runtime package's lintian override says so.
set(packaging ${PROJECT_BINARY_DIR}/packaging)
file(WRITE ${packaging}/triggers "activate-noawait ldconfig\n")
foreach(component runtime settings)
    quellon_package_name(${component} package)
    string(TOUPPER ${component} key)
    file(WRITE ${packaging}/${package}/shlibs
         "libquellon_${component} ${PROJECT_VERSION_MAJOR} ${package} (>= ${PROJECT_VERSION})\n")
    set(CPACK_DEBIAN_${key}_PACKAGE_CONTROL_EXTRA ${packaging}/triggers
        ${packaging}/${package}/shlibs)
endforeach()

include(CPack)
