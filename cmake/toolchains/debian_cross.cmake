# Cross-compiling for another Debian architecture with Debian's cross compiler
# (g++-<triplet>) and the target's libraries installed by multiarch (dpkg
# --add-architecture, then libncurses-dev:<arch>, and for the tests libgtest-dev:<arch>
# libgmock-dev:<arch> libvterm-dev:<arch>). Included by the file of each target, which sets
# zentrel_triplet and zentrel_processor first. The programs it builds run under qemu-user,
# which ctest calls for them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${zentrel_processor})
set(CMAKE_C_COMPILER ${zentrel_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${zentrel_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${zentrel_triplet})
# The target's .pc files, and none of the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${zentrel_triplet}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# -L: the cross compiler's C and C++ libraries first, then the multiarch ones of the machine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${zentrel_qemu} -L /usr/${zentrel_triplet})
