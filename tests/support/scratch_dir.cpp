/*
 * Makes a fresh temporary folder the working directory of the process, and steps back out before
 * deleting it.
 */
#include "tests/support/scratch_dir.h"

#include <cstdlib>

#include "base/assertion.h"
#include "base/bytes.h"
#include "base/file.h"

ScratchDir::ScratchDir() {
    std::string name = std::filesystem::temp_directory_path() / "glyphwalk-XXXXXX";
    // mkdtemp replaces the X's in place, so `path` is set only afterwards.
    ASSERT(mkdtemp(name.data()));
    path = name;
    std::filesystem::current_path(path);
}

ScratchDir::~ScratchDir() {
    std::filesystem::current_path(previous);
    // Symlinks made by Link are removed themselves, not what they point to.
    std::filesystem::remove_all(path);
}

void ScratchDir::Write(const std::filesystem::path& name, std::span<const uint8_t> content) const {
    std::filesystem::create_directories((path / name).parent_path());
    ASSERT(ReplaceFile(path / name, content));
}

void ScratchDir::Write(const std::filesystem::path& name, std::string_view content) const {
    Write(name, AsBytes(content));
}

void ScratchDir::Link(const std::filesystem::path& source, const std::filesystem::path& name) const {
    std::filesystem::create_directories((path / name).parent_path());
    // A relative `source` would be resolved from the link's own folder.
    std::filesystem::create_symlink(source / name, path / name);
}
