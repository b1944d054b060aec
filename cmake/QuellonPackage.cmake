# The packages CPack makes from the installation: a Debian package and a tarball, both with the
# libraries, the headers, qconfig, the CMake package, the pkg-config file and the licence
# (`cpack` in the build tree, or the package step of the release workflow). The Debian package's
# dependencies are those dpkg-shlibdeps finds in its programs and libraries, so building it needs
# dpkg-dev and file.
set(CPACK_PACKAGE_NAME quellon)
set(CPACK_PACKAGE_VENDOR "The Quellon developers")
set(CPACK_PACKAGE_CONTACT "The Quellon developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "The runtime library a host links, the component library it loads at run time, the headers, \
the CMake package and the pkg-config file for C++20 hosts, and the command-line tool qconfig.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${QUELLON_LICENSE_FILE})
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qconfig needs the runtime of this same package; dpkg-shlibdeps finds it there by qconfig's rpath.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
