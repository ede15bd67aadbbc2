# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread model: the
# win32 model has no std::thread or std::mutex). Used for the products and for the static
# third-party libraries the framework needs there:
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/MingwW64Toolchain.cmake \
#         -DVYK_WINDOWS_DEPS=build-windows/third-party/prefix
#
# scripts/build-windows.sh does all of this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(vyk_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${vyk_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vyk_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${vyk_triple}-windres)
set(CMAKE_AR ${vyk_triple}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${vyk_triple}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# The static third-party libraries built by scripts/windows-third-party.sh. try_compile
# projects see the same value.
set(VYK_WINDOWS_DEPS "" CACHE PATH "Prefix of the static Windows builds of the codec and image libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VYK_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${vyk_triple})
if(VYK_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH "${VYK_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The framework's CMake package lives on the build machine, in its multiarch folder: plain
# CMake code, module sources and build-machine tools (juceaide), good for every target.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
if(NOT JUCE_DIR)
    file(GLOB vyk_juce_dirs LIST_DIRECTORIES true "/usr/lib/*/cmake/JUCE-7*")
    if(vyk_juce_dirs)
        list(GET vyk_juce_dirs 0 vyk_juce_dir)
        set(JUCE_DIR "${vyk_juce_dir}" CACHE PATH "The framework's CMake package")
    endif()
endif()

# Everything is linked statically, so the module and the programs need no libstdc++,
# libgcc or winpthread DLL next to them: a host loads one self-contained file. The
# framework's largest translation units exceed the default COFF section count.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()
