/*
 * Wraps the platform's directory calls in standard types: AllocDir collects entries through a
 * callback and sorts them, and GetWorkingDir turns a fixed buffer into a string.
 */
#include "editor/tools/folders.h"

#include <algorithm>
#include <tuple>

std::vector<DirItem> AllocDir(const std::string& path) {
    // Captures nothing, so it can serve as a plain function pointer; the vector travels through
    // `items`.
    const auto append = [](VYK_DirItem kind, const char* name, void* items) {
        static_cast<std::vector<DirItem>*>(items)->push_back({kind, name});
        return true;
    };
    std::vector<DirItem> items;
    vykListDir(path.c_str(), append, &items);
    std::sort(items.begin(), items.end(),
              [](const DirItem& a, const DirItem& b) { return std::tie(a.kind, a.name) < std::tie(b.kind, b.name); });
    return items;
}

std::string GetWorkingDir() {
    char path[kMaxPath];
    vykGetCurDir(path, kMaxPath);
    return path;
}
