// Folders, as the asset libraries and the file dialog see them.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

/// The room for a path, with its terminator.
constexpr int kMaxPath = 4096;

struct DirItem {
    VYK_DirItem kind;
    std::string name;
};

/// The folders of `path`, "." and ".." among them, and then its files, each in the order of their names.
std::vector<DirItem> AllocDir(const std::string& path = ".");

/// The working directory, ending in '/'; empty when it cannot be read.
std::string GetWorkingDir();
