#!/bin/sh
# Builds quellon_host from main.cpp in the current folder with pkg-config. For an installation
# outside the system's prefixes, PKG_CONFIG_PATH names its pkgconfig folder; the rpath lets
# the host find libquellon_runtime.so.2 there at run time. CXX and CXXFLAGS are honoured.
set -eu
${CXX:-c++} ${CXXFLAGS:-} main.cpp -o quellon_host $(pkg-config --cflags quellon) \
    -DQUELLON_COMPONENT="\"$(pkg-config --variable=component quellon)\"" \
    $(pkg-config --libs quellon) -ldl -Wl,-rpath,"$(pkg-config --variable=libdir quellon)"
