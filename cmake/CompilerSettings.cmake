# Warnings as errors on every target of this tree; static, Unicode Windows
# programs that run with no DLL beside them.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor> -Werror)
# GCC 12 takes std::string concatenation at -O3 for overlapping copies, a
# known false alarm that it gives up on in later versions.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
    # Optimised across files, it raises the same alarm on the same code as
    # -Wstringop-overflow when the programs are linked.
    if(CMAKE_INTERPROCEDURAL_OPTIMIZATION)
        add_link_options(-Wno-stringop-overflow)
    endif()
endif()

if(WIN32)
    add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(K318_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(K318_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
endif()

# The races that threads could run into show only where they run: these
# builds take the path of a large file on every input.
if(K318_SMALL_PARALLEL_WORK)
    add_compile_definitions(JWW_SMALL_PARALLEL_WORK)
endif()

# Coverage for libFuzzer in every library that the fuzzers reach.
if(K318_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
