# Warnings as errors on every target of this tree; static, Unicode Windows
# programs that run with no DLL beside them.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)

if(WIN32)
    add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
    add_link_options(-static -static-libgcc -static-libstdc++)
endif()

if(K318_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# Coverage for libFuzzer in every library that the fuzzers reach.
if(K318_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
