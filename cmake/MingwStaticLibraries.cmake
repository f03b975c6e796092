# Read by CMake after its platform files (cmake/MingwW64.cmake names it as the rules override): every
# library is linked in statically (-static), so find_library takes only static archives, never an
# import library (.dll.a) first as the platform's default would; pkg-config's -lpthread found as
# libpthread.dll.a brought winpthread in twice.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
