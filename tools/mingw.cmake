# Cross-compiling for 64-bit Windows with Debian's mingw-w64, posix threads (std::thread works).
# ZUMBAR_WINDOWS_PREFIX is the folder of the cross-built Qt, SDL2, SDL2_mixer and GoogleTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The variables reach try_compile projects too, which run with a fresh cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZUMBAR_WINDOWS_PREFIX)
if(NOT ZUMBAR_WINDOWS_PREFIX AND DEFINED ENV{ZUMBAR_WINDOWS_PREFIX})
  set(ZUMBAR_WINDOWS_PREFIX $ENV{ZUMBAR_WINDOWS_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZUMBAR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
