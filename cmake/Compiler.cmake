# How every file of the project is compiled.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release)
endif()

add_compile_options(
    -fno-exceptions
    -ffp-contract=off # A fused multiply-add rounds differently, and frames must be the same on every machine.
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/= # Assertions name files as the tree does.
    -Wall -Wextra -Wold-style-cast -Wmissing-declarations
    -Wno-missing-field-initializers # Designated initializers leave fields out on purpose.
)

if(GLYPHWALK_SANITIZERS)
    add_compile_options(-fsanitize=${GLYPHWALK_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${GLYPHWALK_SANITIZERS})
endif()

# Linked as a whole, a program shows g++ the types of all its files at once, and a name that two files give to two
# different types, or a global declared with two types, fails the link. Before relying on that, the configuration makes
# sure that the same compiler and flags do reject such a pair: a check that cannot fail would let the next one pass.
if(GLYPHWALK_ODR_CHECK)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        message(FATAL_ERROR "GLYPHWALK_ODR_CHECK needs g++, which compares the types of all files when it links")
    endif()
    set(whole_program_flags -flto=auto -Werror=odr -Werror=lto-type-mismatch)
    add_compile_options(${whole_program_flags})
    add_link_options(${whole_program_flags})

    block()
        set(probe ${PROJECT_BINARY_DIR}/odr_probe)
        file(WRITE ${probe}/one.cpp "struct Twice { int a; };\nint Read(const Twice& twice) { return twice.a; }\n")
        file(WRITE ${probe}/two.cpp "struct Twice { float b, c; };\nint Read(const Twice& twice);\n"
                                    "int main() { return Read(Twice{}); }\n")
        set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
        try_compile(odr_probe_linked ${probe}/build SOURCES ${probe}/one.cpp ${probe}/two.cpp
            COMPILE_DEFINITIONS ${whole_program_flags} LINK_OPTIONS ${whole_program_flags} OUTPUT_VARIABLE output)
        if(odr_probe_linked OR NOT output MATCHES "\\[-Werror=odr\\]")
            message(FATAL_ERROR "Two files that define a type apart were linked without the error that "
                                "GLYPHWALK_ODR_CHECK relies on:\n${output}")
        endif()
    endblock()
endif()

find_package(Threads REQUIRED)
