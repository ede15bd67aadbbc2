# Strict warnings for our own code only: the framework's sources are compiled without them
# (GCC 12 reports many false dangling-pointer warnings inside them), and their headers are
# included as system headers.
function(vyk_strict_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor
            -Woverloaded-virtual -Wcast-align -Wunused -Wpedantic)
    endif()
endfunction()
