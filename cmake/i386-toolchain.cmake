# The 32-bit (i386) build on an x86-64 Debian host: the i686 compilers and
# the i386 multiarch libraries (dpkg --add-architecture i386; scripts/setup-deps
# installs them).
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig")
