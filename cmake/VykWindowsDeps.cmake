# vyk_windows_deps: the static Windows builds of the libraries Debian's framework links
# from the system (image formats, audio-file codecs, zlib) and of libsndfile, which the
# plug-in library reads audio files with, for the cross build of
# cmake/MingwW64Toolchain.cmake. scripts/windows-third-party.sh builds them into
# VYK_WINDOWS_DEPS; zlib is Debian's libz-mingw-w64-dev.
if(NOT VYK_WINDOWS_DEPS OR NOT EXISTS "${VYK_WINDOWS_DEPS}/include/sndfile.h")
    message(FATAL_ERROR
        "VYK_WINDOWS_DEPS (now '${VYK_WINDOWS_DEPS}') must name the prefix that "
        "scripts/windows-third-party.sh fills; scripts/build-windows.sh sets it")
endif()

add_library(vyk_windows_deps INTERFACE)

# Link order matters for static archives: users first, what they use after them.
set(vyk_windows_dep_names sndfile FLAC vorbisfile vorbisenc vorbis opus ogg png16 jpeg)
foreach(name IN LISTS vyk_windows_dep_names)
    find_library(VYK_WINDOWS_LIB_${name}
        NAMES lib${name}.a
        PATHS "${VYK_WINDOWS_DEPS}/lib"
        NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    target_link_libraries(vyk_windows_deps INTERFACE "${VYK_WINDOWS_LIB_${name}}")
endforeach()

find_library(VYK_WINDOWS_LIB_z NAMES libz.a REQUIRED)
find_path(VYK_WINDOWS_ZLIB_INCLUDE zlib.h REQUIRED)
target_link_libraries(vyk_windows_deps INTERFACE "${VYK_WINDOWS_LIB_z}")

target_include_directories(vyk_windows_deps SYSTEM INTERFACE
    "${VYK_WINDOWS_DEPS}/include" "${VYK_WINDOWS_ZLIB_INCLUDE}")

# The FLAC headers otherwise declare every function as imported from a DLL.
target_compile_definitions(vyk_windows_deps INTERFACE FLAC__NO_DLL)
