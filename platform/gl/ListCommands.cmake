# cmake -DHEADER=<GL/glcorearb.h> -DOUTPUT=<file> -P ListCommands.cmake
#
# Writes a line GL_COMMAND(glClear, PFNGLCLEARPROC) for each command of OpenGL 4.5 core. The header declares the
# versions in order, and the extensions behind them.

file(READ ${HEADER} text)
string(FIND "${text}" "#endif /* GL_VERSION_4_5 */" end)
string(SUBSTRING "${text}" 0 ${end} text)
string(REGEX MATCHALL "APIENTRY gl[A-Za-z0-9_]+" commands "${text}")
list(TRANSFORM commands REPLACE "APIENTRY " "")

list(LENGTH commands count)
if(NOT count EQUAL 653)
    message(FATAL_ERROR "Found ${count} commands in ${HEADER}, but OpenGL 4.5 core has 653")
endif()

foreach(command IN LISTS commands)
    string(TOUPPER ${command} upper)
    string(APPEND lines "GL_COMMAND(${command}, PFN${upper}PROC)\n")
endforeach()
file(WRITE ${OUTPUT} "${lines}")
