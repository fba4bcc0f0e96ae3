// Mesh files for tests: the data lines of a coloured PLY mesh, wrapped in the header that announces them.
#pragma once

#include <string>
#include <string_view>

/// A whole PLY file from its data lines: vertices "x y z red green blue alpha", and faces "count index...". Each
/// line ends in a line break, which is how they are counted.
std::string ColouredPly(std::string_view vertex_lines, std::string_view face_lines);
