# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers of the posix thread model:
# Qt needs std::thread, which the win32 model lacks.
#
# OSKEL_WINDOWS_PREFIX_PATH lists the install prefixes of the Windows libraries to build against
# (the cached Qt and QScintilla that scripts/windows/build-qt.sh and build-qscintilla.sh print).
# Libraries, headers and CMake packages come from those prefixes and the MinGW sysroot only, so
# nothing built for Linux can slip into the link; programs (moc, rcc, uic among them) only ever
# come from the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_target}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_target}-windres)

# Given on the command line or in the environment; try_compile projects get it passed on.
if(NOT DEFINED OSKEL_WINDOWS_PREFIX_PATH AND DEFINED ENV{OSKEL_WINDOWS_PREFIX_PATH})
    set(OSKEL_WINDOWS_PREFIX_PATH "$ENV{OSKEL_WINDOWS_PREFIX_PATH}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSKEL_WINDOWS_PREFIX_PATH)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_target} ${OSKEL_WINDOWS_PREFIX_PATH})
list(APPEND CMAKE_PREFIX_PATH ${OSKEL_WINDOWS_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A cross-built Qt takes its build tools from the host's Qt of the same version: the system
# prefix, and the multiarch cmake folder that holds Qt6HostInfo. Both Qt's own build and every
# project that uses the result need them.
if(NOT QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host's Qt, whose tools the cross build runs")
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR)
    file(GLOB host_info LIST_DIRECTORIES true "${QT_HOST_PATH}/lib/*/cmake/Qt6HostInfo")
    if(host_info)
        list(GET host_info 0 host_info)
        get_filename_component(host_cmake_dir "${host_info}" DIRECTORY)
        set(QT_HOST_PATH_CMAKE_DIR "${host_cmake_dir}"
            CACHE PATH "The cmake folder of the host's Qt, where Qt6HostInfo lives")
    endif()
endif()
