# The kinds of target that the project is made of.

# The packed starter world: a working directory for any of the programs. The target `game_data` fills it.
set(GLYPHWALK_DATA_DIR ${PROJECT_BINARY_DIR}/data)

# glyphwalk_header_root(<root>)
#
# Makes <root> an include root that shows the headers that stand directly in the current folder, by their path from the
# top of the tree, and nothing else: neither the folders below, which are other libraries or `internal/`, nor the
# sources. It is made afresh at every configure, so a header that moves away is no longer seen.
function(glyphwalk_header_root root)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(header IN LISTS headers)
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
endfunction()

# glyphwalk_library(<name> [SOURCES <file>...] [LINKS <target>...] [PRIVATE_LINKS <target>...])
#
# The library of the current folder; without sources it is headers only. Headers are included by their path from the
# top of the tree, but the top itself is on no include path. The headers that stand in the folder are the library's
# face: what links it sees them and nothing else of it. The headers in its `internal/` are for its own sources, and for
# the tests that link `<name>_internals`. Including a private header of another library, or a header of a library that
# is not linked, therefore fails to compile.
function(glyphwalk_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS;PRIVATE_LINKS")
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    glyphwalk_header_root(${root})

    if(arg_SOURCES)
        add_library(${name} STATIC ${arg_SOURCES})
        target_link_libraries(${name} PRIVATE ${arg_PRIVATE_LINKS})
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_link_libraries(${name} ${scope} ${arg_LINKS})
    target_include_directories(${name} ${scope} ${root})
    target_compile_options(${name} ${scope} -fmacro-prefix-map=${root}/=)

    # Globbed rather than tested for, so that the first header put into `internal/` configures again.
    set(inside ${PROJECT_BINARY_DIR}/include/${name}_internals)
    file(REMOVE_RECURSE ${inside})
    file(GLOB_RECURSE private_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/internal/*.h)
    if(private_headers)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
        file(MAKE_DIRECTORY ${inside}/${folder})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/internal ${inside}/${folder}/internal SYMBOLIC)
        target_include_directories(${name} PRIVATE ${inside})
        target_compile_options(${name} PRIVATE -fmacro-prefix-map=${inside}/=)

        add_library(${name}_internals INTERFACE)
        target_link_libraries(${name}_internals INTERFACE ${name})
        target_include_directories(${name}_internals INTERFACE ${inside})
        target_compile_options(${name}_internals INTERFACE -fmacro-prefix-map=${inside}/=)
    endif()
endfunction()

# glyphwalk_program(<name> SOURCES <file>... LINKS <target>...)
#
# One of the programs that users run: built into bin/ and installed beside the data. Nothing links a program, so the
# headers in its folder are its own sources' alone.
function(glyphwalk_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINKS")
    add_executable(${name} ${arg_SOURCES})
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    glyphwalk_header_root(${root})
    target_include_directories(${name} PRIVATE ${root})
    target_compile_options(${name} PRIVATE -fmacro-prefix-map=${root}/=)
    target_link_libraries(${name} PRIVATE ${arg_LINKS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    install(TARGETS ${name} DESTINATION .)
endfunction()

# Lets a test, benchmark or fuzz entry find the packed starter world through the macro GLYPHWALK_DATA_DIR.
function(glyphwalk_use_game_data name)
    target_compile_definitions(${name} PRIVATE GLYPHWALK_DATA_DIR="${GLYPHWALK_DATA_DIR}")
    add_dependencies(${name} game_data)
endfunction()

# glyphwalk_test(<name> SOURCES <file>... LINKS <target>... [GAME_DATA] [PROPERTIES <name> <value>...])
#
# A GoogleTest program. Each of its cases is a CTest test in a process of its own, labelled with the program's name. A
# case counts as skipped by its exit status alone (tests/support/test_main.cpp).
function(glyphwalk_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "GAME_DATA" "" "SOURCES;LINKS;PROPERTIES")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LINKS} test_support test_main)
    if(arg_GAME_DATA)
        glyphwalk_use_game_data(${name})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 LABELS ${name} ${arg_PROPERTIES})
endfunction()

# glyphwalk_benchmark(<name> SOURCES <file>... LINKS <target>... [GAME_DATA])
#
# A program that measures one thing side by side with its yardstick and prints the ratio.
function(glyphwalk_benchmark name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "GAME_DATA" "" "SOURCES;LINKS")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LINKS})
    if(arg_GAME_DATA)
        glyphwalk_use_game_data(${name})
    endif()
endfunction()
