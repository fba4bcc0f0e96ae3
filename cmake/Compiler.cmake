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

find_package(Threads REQUIRED)
