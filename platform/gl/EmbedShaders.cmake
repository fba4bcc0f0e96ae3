# cmake -DSHADERS=<file>[;<file>...] -DOUTPUT=<header> -P EmbedShaders.cmake
#
# Writes a header with the text of each shader under a name made from its file's: look_up.frag becomes kLookUpFrag.

set(header "#pragma once\n\n#include <string_view>\n")
foreach(shader IN LISTS SHADERS)
    cmake_path(GET shader FILENAME file_name)
    string(REGEX MATCHALL "[a-z0-9]+" words ${file_name})
    set(name k)
    foreach(word IN LISTS words)
        string(SUBSTRING ${word} 0 1 initial)
        string(SUBSTRING ${word} 1 -1 rest)
        string(TOUPPER ${initial} initial)
        string(APPEND name ${initial}${rest})
    endforeach()
    file(READ ${shader} text)
    string(APPEND header "\ninline constexpr std::string_view ${name} = R\"glsl(${text})glsl\";\n")
endforeach()
file(WRITE ${OUTPUT} "${header}")
