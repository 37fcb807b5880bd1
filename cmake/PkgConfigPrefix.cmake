# VELA_PKGCONFIG_PREFIX: the installation prefix as seen from the installed
# pkg-config files, relative to their own directory (${pcfiledir}). The .pc
# files name it instead of CMAKE_INSTALL_PREFIX so that they stay right when
# `cmake --install --prefix DIR` (or DESTDIR) puts the files elsewhere than
# the prefix the build was configured with.
file(RELATIVE_PATH _vela_pc_to_prefix
     "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" _vela_pc_to_prefix "${_vela_pc_to_prefix}")
set(VELA_PKGCONFIG_PREFIX "\${pcfiledir}/${_vela_pc_to_prefix}" CACHE INTERNAL
    "The installation prefix relative to the installed .pc files")
