#include "platform/services.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "base/clock.h"

namespace {

std::optional<VYK_DirItem> KindOf(DIR* dir, const dirent& entry) {
    int type = entry.d_type;
    // Some file systems leave the type for the reader to find out.
    struct stat status;
    if (type == DT_UNKNOWN && fstatat(dirfd(dir), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        type = IFTODT(status.st_mode);
    if (type == DT_DIR) return VYK_DIR;
    if (type == DT_REG) return VYK_FILE;
    return std::nullopt;
}

}  // namespace

uint64_t vykGetTime() { return GetTime(); }

int vykListDir(const char* path, DirItemFn cb, void* cookie) {
    DIR* dir = opendir(path);
    if (!dir) return -1;
    int accepted = 0;
    while (const dirent* entry = readdir(dir)) {
        const auto kind = KindOf(dir, *entry);
        if (!kind) continue;
        if (cb && !cb(*kind, entry->d_name, cookie)) break;
        ++accepted;
    }
    closedir(dir);
    return accepted;
}

bool vykSetCurDir(const char* path) { return chdir(path) == 0; }

bool vykGetCurDir(char* buf, int size) {
    if (!buf || size <= 0) return false;
    if (!getcwd(buf, size)) {
        buf[0] = '\0';
        return false;
    }
    const int length = std::strlen(buf);
    if (length < size - 1 && buf[length - 1] != '/') std::strcpy(buf + length, "/");
    return true;
}
