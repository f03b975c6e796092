# Cross-building for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which std::thread
# needs). scripts/windows.sh passes the folder of the dependencies it built as VIRDANIX_WINDOWS_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix)
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix)

set(VIRDANIX_WINDOWS_PREFIX "" CACHE PATH "The folder of the Windows dependencies (scripts/windows.sh builds it)")
# try_compile reads this file again in projects of its own: they need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VIRDANIX_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${VIRDANIX_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the dependencies' own .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${VIRDANIX_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The dependencies are static libraries: their own dependencies come from the .pc files' private lines.
set(PKG_CONFIG_ARGN --static)

# Each program is one file besides SDL2.dll: the C and C++ runtimes and every other library linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/MingwStaticLibraries.cmake)
# Wine runs the cross-built tests.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
