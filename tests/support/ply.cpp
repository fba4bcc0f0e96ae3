/*
 * Builds the header from the data lines themselves: each count it announces is the number of '\n'
 * in that argument, so a last line without a break would be missing from the count.
 */
#include "tests/support/ply.h"

#include <algorithm>

std::string ColouredPly(std::string_view vertex_lines, std::string_view face_lines) {
    const auto count = [](std::string_view lines) {
        return std::to_string(std::count(lines.begin(), lines.end(), '\n'));
    };
    return "ply\nformat ascii 1.0\nelement vertex " + count(vertex_lines) +
           "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red"
           "\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\nelement face " +
           count(face_lines) + "\nproperty list uchar uint vertex_indices\nend_header\n" + std::string(vertex_lines) +
           std::string(face_lines);
}
