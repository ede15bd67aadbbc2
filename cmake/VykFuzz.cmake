# VYK_BUILD_FUZZERS=ON: a build of only the libFuzzer targets, in a build directory of its
# own. The code, the framework's modules included, is instrumented for coverage (except what
# cmake/fuzz-coverage-ignore.txt leaves out) and all of it is checked by the address and
# undefined-behaviour sanitizers. Products, tools and the test suite stay in the ordinary g++
# build; CI never builds this one.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    message(FATAL_ERROR "VYK_BUILD_FUZZERS needs clang 14 or later; configure a separate build "
        "directory with -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 "
        "(scripts/fuzz-state.sh does this)")
endif()

set(VYK_BUILD_PLUGINS OFF)
set(VYK_BUILD_TESTS OFF)
set(VYK_BUILD_TOOLS OFF)
set(VYK_BUILD_BENCHMARKS OFF)

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -g
    -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/fuzz-coverage-ignore.txt)
add_link_options(-fsanitize=address,undefined)

# The decoding library of the audio file reader, built with the same instrumentation by
# scripts/fuzz-audio.sh, so that coverage guides the fuzzer through the decoders and not only
# through our wrapper around them. Empty: the system's library, which libFuzzer cannot see into.
set(VYK_FUZZ_SNDFILE_DIR "" CACHE PATH "Install prefix of an instrumented libsndfile for the fuzzers")
