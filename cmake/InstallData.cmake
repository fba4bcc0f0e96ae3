# Run by `cmake --install`: copies the packed data from DATA_DIR into the installation, but never over a file that the
# user has changed. To tell the two apart, the installation keeps the checksum of each file as it was put there.

cmake_policy(VERSION 3.25)

set(installation "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(record_file "${installation}/.installed")
set(record "")
if(EXISTS "${record_file}")
    file(STRINGS "${record_file}" record)
endif()

file(GLOB_RECURSE names RELATIVE "${DATA_DIR}" "${DATA_DIR}/*")
foreach(name IN LISTS names)
    set(target "${installation}/${name}")
    file(SHA256 "${DATA_DIR}/${name}" packed)
    set(present "")
    if(EXISTS "${target}")
        file(SHA256 "${target}" present)
    endif()

    if(present STREQUAL "" OR "${present}  ${name}" IN_LIST record OR present STREQUAL packed)
        cmake_path(GET target PARENT_PATH folder)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${DATA_DIR}/${name}" "${target}" ONLY_IF_DIFFERENT)
        list(REMOVE_ITEM record "${present}  ${name}")
        list(APPEND record "${packed}  ${name}")
    else()
        message(STATUS "Keeping your ${name}")
    endif()
endforeach()

list(JOIN record "\n" lines)
file(WRITE "${record_file}" "${lines}\n")
