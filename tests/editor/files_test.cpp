/*
 * Saves, loads, merges and imports through the editor's dialog and its file functions, and checks
 * both the outcome and what is left on disk. Most tests compare the sorted records of a map before
 * and after, so a partial change shows up. The tests of how a save replaces a file run in child
 * processes, which can be killed, change user or enter namespaces without touching the test
 * process. Such a child reports in text through a pipe, and the parent compares that text. Where
 * the system withholds what a case needs, the other cases still run and the test then ends as
 * skipped.
 */
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>

#include "base/bytes.h"
#include "base/file.h"
#include "editor/tools/map_files.h"
#include "editor/tools/materials.h"
#include "editor_fixture.h"

namespace {

// A global because the callback that counts captures nothing; each fixture resets it.
int games_closed = 0;

struct Files : Workbench {
    Files() {
        games_closed = 0;
        editor.close_games = [] { ++games_closed; };
    }

    /// A hill, and a mesh, a sprite and an item at (50, 40), (60, 40) and (70, 40).
    void Furnish() {
        // The hill comes first, while the editor still has its starting tool, which sculpts.
        Click(64, 64);
        int x = 40;
        for (const EditMode tool : {EditMode::kMesh, EditMode::kSprite, EditMode::kItem}) {
            editor.edit_mode = tool;
            Click(x += 10, 40);
        }
    }

    void Confirm(DialogMode mode, const char* typed) {
        OpenDialog(editor, mode);
        std::strcpy(editor.dialog.save_path.data(), typed);
        ConfirmDialog(editor);
    }

    // A refused action must leave the dialog open as well as give a reason.
    bool DialogComplains() const { return editor.dialog.save != DialogMode::kClosed && !editor.dialog.error.empty(); }
};

/// While it lives, writes fail beyond the first kilobyte of a file.
struct FullDisk {
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered, since a process without privileges could not raise the
        // hard one again.
        const rlimit tight = {1024, before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    }

    rlimit before;
    // This initializer runs before the constructor's body, so the signal is already ignored when
    // the limit drops. A write beyond it then fails with an error instead of ending the process.
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

TEST_F(Files, ASavedMapComesBackFromAnyFolderWithTheWholeLibrary) {
    editor.active_mesh = GetLastMesh(world);
    Furnish();
    const Records saved = SavedRecords();
    const MaterialTable materials = editor.mat;
    dir.Write("vyk/zz", "");
    dir.Write("vyk/zzz/x", "");

    OpenDialog(editor, DialogMode::kSave);
    ChooseDialogItem(editor, {VYK_DIR, "vyk"});
    std::string listing;
    for (const DirItem& item : editor.dialog.dir_arr) listing += item.name + ' ';
    // Folders come before files, although "zz" sorts before "zzz" by name.
    EXPECT_EQ(listing, ". .. zzz zz ");
    ChooseDialogItem(editor, editor.dialog.dir_arr.back());
    ConfirmDialog(editor);
    EXPECT_EQ(editor.dialog.save, DialogMode::kClosed);

    New(editor);
    EXPECT_EQ(SavedRecords().size(), 0u);
    // Alters the materials and clears their change marks, so the load has to restore the first and
    // set all of the second.
    PasteRamp(editor, 0);
    editor.changed_materials.reset();
    Confirm(DialogMode::kLoad, "zz");
    EXPECT_TRUE(SavedRecords() == saved);
    EXPECT_TRUE(editor.mat == materials && editor.changed_materials.all());
    // Once for the new map and once for the load; saving closes no games.
    EXPECT_EQ(games_closed, 2);
    EXPECT_EQ(GetMeshName(editor.active_mesh), "b.yrx");
    EXPECT_EQ(GetMeshFaces(editor.active_mesh), 4);
    EXPECT_NE(CookieOf(editor.active_mesh), nullptr);
    // The map uses just "b.yrx", which now has the other mesh behind it, so the load also brought
    // back a mesh that no instance uses.
    EXPECT_EQ(GetNextMesh(editor.active_mesh), GetLastMesh(world));
}

TEST_F(Files, ALoadThatFailsChangesNothing) {
    Furnish();
    ASSERT_EQ(Save(editor, "whole.vyk"), "");
    const std::vector<uint8_t> whole = ReadFile("whole.vyk").value();
    // The ground and the materials now differ from the saved map, so a load that applied even its
    // first part would be noticed.
    Click(80, 80);
    PasteRamp(editor, 0);
    const Records records = SavedRecords();
    const MaterialTable materials = editor.mat;
    const int64_t history = URDO_Bytes();

    // A header of 16 bytes, 256 patches of 188 bytes and 256 materials of 512 bytes. The cuts
    // below fall before the header, inside a patch, between the sections, inside the second
    // material and one byte before the end.
    const size_t terrain_end = 16 + 256 * 188, materials_end = terrain_end + 256 * 512;
    for (const size_t size :
         {size_t{0}, size_t{100}, terrain_end, terrain_end + 600, materials_end, whole.size() - 1}) {
        dir.Write("cut.vyk", std::span(whole).first(size));
        Confirm(DialogMode::kLoad, "cut.vyk");
        EXPECT_TRUE(DialogComplains()) << size;
    }
    // The second path is a folder, which is there but cannot be read as a map.
    for (const char* path : {"missing.vyk", "meshes"}) {
        Confirm(DialogMode::kLoad, path);
        EXPECT_TRUE(DialogComplains()) << path;
    }
    EXPECT_TRUE(SavedRecords() == records && editor.mat == materials);
    EXPECT_EQ(URDO_Bytes(), history);
    EXPECT_EQ(games_closed, 0);
}

TEST_F(Files, AWriteThatFailsLeavesTheOldFileWhole) {
    dir.Write("old.vyk", "old");
    dir.Write(kMaterialFilePath, "old");
    std::string export_error;
    {
        // The limit holds for the whole process, so it is lifted again before the results are
        // checked.
        const FullDisk full;
        Confirm(DialogMode::kSave, "old.vyk");
        export_error = ExportMaterials(editor);
    }
    EXPECT_TRUE(DialogComplains());
    EXPECT_EQ(export_error, "temp.mat: File too large");
    for (const char* path : {"old.vyk", kMaterialFilePath}) EXPECT_EQ(ReadFile(path).value().size(), 3u) << path;
}

/// Runs `action(pipe)` in a child process, waits for its end, and gives what it wrote to the pipe.
template <typename Action>
std::string InChild(Action action) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return "no child";
    }
    if (child == 0) {
        close(pipe_ends[0]);
        action(pipe_ends[1]);
        // Leaves without running the test's destructors or flushing buffers inherited from the
        // parent, which would otherwise happen twice.
        _exit(0);
    }
    // The parent's own copy of the write end must go, or the read below would never see the end of
    // the pipe.
    close(pipe_ends[1]);
    std::string said;
    char buffer[256];
    for (ssize_t count; (count = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, count);
    close(pipe_ends[0]);
    // Waiting comes after reading: a child that fills the pipe would block, and a parent already
    // waiting would never drain it.
    waitpid(child, nullptr, 0);
    return said;
}

/// Sets the time at which `name`, or the link of that name, was last written to `minutes` ago.
void WrittenMinutesAgo(const std::string& name, int minutes) {
    timespec times[2];
    ASSERT_EQ(clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec -= minutes * 60;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

/// The names in the working directory that begin with `prefix`.
std::set<std::string> NamesStartingWith(std::string_view prefix) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().starts_with(prefix)) names.insert(entry.path().filename().string());
    return names;
}

/// When `name`, or the link of that name, was last written.
timespec WrittenAt(const std::string& name) {
    // A name that does not exist gives time zero.
    struct stat status = {};
    lstat(name.c_str(), &status);
    return status.st_mtim;
}

bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

constexpr uid_t kNobody = 65534;

TEST_F(Files, ASaveRemovesOnlyCopiesOfItsOwnNameThatNobodyWroteForAnHour) {
    dir.Write("precious", "x");
    dir.Write("forgotten", "x");
    // Makes the link's target old as well, so a save that judged by the target's age would take
    // the link for an abandoned copy.
    WrittenMinutesAgo("forgotten", 120);
    dir.Write("other.vyk", "x");

    enum Kind { kFile, kOthersFile, kFolder, kLink, kHardLink };
    // A save may remove a name only if it is the map's name, six letters or digits and ".part",
    // and the entry is a plain file of the user's own, with no second name, unwritten for an hour.
    // The folder, the link and the hard link have fitting names of six letters, so their kind
    // alone must protect them.
    const struct {
        const char* what;
        std::string name;
        Kind kind;
        int minutes_ago;
        bool stays;
    } cases[] = {
        {"an old copy", "map.vyk.Zq09xA.part", kFile, 61, false},
        {"an old copy of another user's", "map.vyk.Zq09xC.part", kOthersFile, 120, true},
        {"a copy being written", "map.vyk.aaaaaa.part", kFile, 0, true},
        {"a copy written 59 minutes ago, maybe by another host", "map.vyk.Zq09xB.part", kFile, 59, true},
        {"five characters", "map.vyk.Zq09x.part", kFile, 120, true},
        {"seven characters", "map.vyk.Zq09xAB.part", kFile, 120, true},
        {"a character that is neither letter nor digit", "map.vyk.Zq09-A.part", kFile, 120, true},
        {"a process id, by which no save names its copy", "map.vyk.4321.part", kFile, 120, true},
        {"no middle", "map.vyk..part", kFile, 120, true},
        {"a copy of another file", "other.vyk.Zq09xA.part", kFile, 120, true},
        {"a folder", "map.vyk.folder.part", kFolder, 120, true},
        {"a link to an old file of the user's with no other name", "map.vyk.linkto.part", kLink, 120, true},
        {"a second name of another file", "map.vyk.second.part", kHardLink, 120, true},
    };
    std::string cannot;
    std::vector<bool> planted;
    for (const auto& c : cases) {
        planted.push_back(c.kind != kOthersFile || geteuid() == 0);
        if (!planted.back()) {
            cannot += std::string(" ") + c.what + ": only root can give a file to another user.";
            continue;
        }
        if (c.kind == kFile || c.kind == kOthersFile) dir.Write(c.name, c.what);
        if (c.kind == kOthersFile) {
            ASSERT_EQ(chown(c.name.c_str(), kNobody, kNobody), 0) << std::strerror(errno);
        }
        if (c.kind == kFolder) std::filesystem::create_directory(c.name);
        if (c.kind == kLink) std::filesystem::create_symlink("forgotten", c.name);
        if (c.kind == kHardLink) std::filesystem::create_hard_link("precious", c.name);
        // The time is set last, since creating or filling the file would renew it.
        WrittenMinutesAgo(c.name, c.minutes_ago);
    }
    std::vector<timespec> written;
    // Taken after everything is planted, because ageing the hard link also ages "precious".
    for (const auto& c : cases) written.push_back(WrittenAt(c.name));

    ASSERT_EQ(Save(editor, "map.vyk"), "");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        if (!planted[i]) continue;
        // Looks at the entry itself; following the link would report on its target.
        EXPECT_EQ(std::filesystem::symlink_status(c.name).type() != std::filesystem::file_type::not_found, c.stays)
            << c.what;
        if (!c.stays) continue;
        EXPECT_TRUE(WrittenAt(c.name) == written[i]) << c.what;
        if (c.kind == kFile || c.kind == kOthersFile) {
            EXPECT_EQ(AsText(ReadFile(c.name).value_or(std::vector<uint8_t>())), c.what);
        }
    }
    for (const char* name : {"precious", "forgotten"}) EXPECT_EQ(AsText(ReadFile(name).value()), "x") << name;
    // The skip comes after all checks, so the cases that could be planted have been judged by
    // then.
    if (!cannot.empty()) GTEST_SKIP() << "not every copy can be planted here:" << cannot;
}

TEST_F(Files, AKilledSaveLeavesOnlyWhatALaterSaveRemoves) {
    dir.Write("map.vyk", "old");
    InChild([](int) {
        (void)!ReplaceFile("map.vyk", [](FILE* file) {
            // The flush brings the bytes to the file before the process dies in the middle of its
            // save.
            return std::fputs("half", file) >= 0 && std::fflush(file) == 0 && raise(SIGKILL);
        });
    });
    EXPECT_EQ(AsText(ReadFile("map.vyk").value()), "old");
    // Where the file system writes no unnamed file, the killed save's copy stays for an hour.
    const std::set<std::string> left = NamesStartingWith("map.vyk.");
    ASSERT_LE(left.size(), 1u);
    for (const std::string& name : left) {
        EXPECT_TRUE(name.ends_with(".part") && name.size() == std::string_view("map.vyk.123456.part").size()) << name;
        // An age of exactly 60 minutes is enough for removal, while the 59 minutes of the test
        // above are not.
        WrittenMinutesAgo(name, 60);
    }
    ASSERT_EQ(Save(editor, "map.vyk"), "");
    EXPECT_EQ(NamesStartingWith("map.vyk"), std::set<std::string>{"map.vyk"});
}

/// Starts `program` with its output going to `log`. It is killed when the calling process ends.
pid_t Start(std::vector<const char*> program, const char* log) {
    program.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The log's own descriptor closes on exec, but the two copies made by dup2 stay open as
        // the program's output.
        const int out = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
        execvp(program[0], const_cast<char**>(program.data()));
        // Reached only if exec failed. The message goes to the log, where Failed finds it as the
        // reason.
        std::fprintf(stderr, "there is no %s: %s", program[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

/// `what` failed, and why: the end of the log `log_name` where it has one, else errno.
std::string Failed(const std::string& what, const char* log_name = nullptr) {
    // Taken first, because reading the log may change errno.
    const std::string reason = std::strerror(errno);
    const auto log = log_name ? ReadFile(log_name) : std::nullopt;
    std::string said = log ? std::string(AsText(*log)) : "";
    while (!said.empty() && std::isspace(static_cast<unsigned char>(said.back()))) said.pop_back();
    return what + ": " + (said.empty() ? reason : said);
}

/// Why the calling process cannot have mounts and pid namespaces of its own; empty once it has. A user who is not root
/// becomes root of a user namespace of one user.
std::string EnterNamespacesOfOurOwn() {
    // Both ids are read before entering a user namespace, where they have no mapping at first and
    // would read as the overflow id.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) != 0)
        return Failed("the system gives no mount namespace of our own");
    // The order counts: without privileges the kernel accepts a group map only after setgroups is
    // denied. "0 1000 1" makes user 1000 outside root inside, for a range of one id.
    const std::pair<const char*, std::string> maps[] = {{"/proc/self/setgroups", "deny"},
                                                        {"/proc/self/uid_map", "0 " + std::to_string(uid) + " 1"},
                                                        {"/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"}};
    for (const auto& [file, map] : maps)
        if (uid != 0 && !(std::ofstream(file) << map)) return Failed(std::string("cannot write ") + file);
    // Makes the whole mount tree private, so that what is mounted later does not spread to the
    // system.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed("cannot keep mounts our own");
    return "";
}

/// Why the calling process, in namespaces of its own, cannot have `folder` on a file system that makes no unnamed
/// file, as network folders and many containers' folders make none; empty once it has. The file system is an ext2
/// image that `server`, a fuse2fs, serves (to every user of this system, `for_everybody`, which only root may ask),
/// mounted where nobody else sees it, and it ends with the process.
std::string MountFolderWithoutUnnamedFiles(const char* folder, bool for_everybody, pid_t& server) {
    std::filesystem::create_directory(folder);
    // The tools for ext2 often live in sbin folders, which an ordinary user's PATH may lack.
    setenv("PATH", ("/usr/sbin:/sbin:" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin")).c_str(), 1);
    int status = 0;
    if (waitpid(Start({"mke2fs", "-q", "-F", "-t", "ext2", "image", "4M"}, "mke2fs.log"), &status, 0) < 0 ||
        status != 0)
        return Failed("mke2fs made no image", "mke2fs.log");
    // With -f the server stays in the foreground, so it remains our child under this id and dies
    // with us. "rw" is the default and merely fills the option's place.
    server = Start({"fuse2fs", "image", folder, "-f", "-o", for_everybody ? "allow_other" : "rw"}, "fuse2fs.log");
    constexpr long kFuseMagic = 0x65735546;
    struct statfs mounted = {};
    // Up to 500 waits of 10 ms. The type of the file system tells the mount from the bare folder,
    // which statfs accepts from the start.
    for (int tries = 0; tries < 500 && (statfs(folder, &mounted) != 0 || mounted.f_type != kFuseMagic); ++tries) {
        if (waitpid(server, &status, WNOHANG) != 0) {
            server = 0;  // It was reaped, so its id may be another's already.
            return Failed("fuse2fs ended", "fuse2fs.log");
        }
        usleep(10'000);
    }
    if (mounted.f_type != kFuseMagic) return Failed("fuse2fs mounted nothing within 5 s");
    // Tries to make an unnamed file. If it succeeds, this folder would not exercise the case that
    // it stands for.
    const int unnamed = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) close(unnamed);
    return unnamed < 0 ? "" : "this system's fuse2fs makes unnamed files";
}

/// Runs `action` in the first process of a pid namespace of its own, whose id there is 1 as in a container.
template <typename Action>
pid_t StartFirstOfItsOwn(Action action) {
    // Two forks are needed: unshare leaves the caller in its old pid namespace, and only its next
    // child becomes process 1 of the new one. The outer process waits for that child, so waiting
    // for the returned id waits for the action. Its exit status tells whether the child was
    // reaped, not how the action went.
    const pid_t outer = fork();
    if (outer == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || unshare(CLONE_NEWPID) != 0) _exit(1);
        const pid_t first = fork();
        if (first == 0) {
            action();
            _exit(0);
        }
        _exit(first > 0 && waitpid(first, nullptr, 0) == first ? 0 : 1);
    }
    return outer;
}

// Sends a message in a single write. Pipes keep writes of up to PIPE_BUF bytes whole, so lines
// from two processes do not mix.
void Tell(int told, const std::string& what) { (void)!write(told, what.data(), what.size()); }

/// The files whose names begin with "map.vyk", each with its content, its permissions, and whether it was written
/// since `planted` says it was; a copy of a random name is shown as "<copy>", and in the order of what is shown.
std::string MapFiles(const std::map<std::string, timespec>& planted) {
    std::set<std::string> shown;
    for (const std::string& name : NamesStartingWith("map.vyk")) {
        // Judges by length and ending alone, since the six characters in the middle differ from
        // run to run.
        const bool random = name.size() == std::string_view("map.vyk.123456.part").size() && name.ends_with(".part");
        std::string file = (random ? "<copy>" : name) + "=";
        file += AsText(ReadFile(name).value_or(std::vector<uint8_t>()));
        struct stat status = {};
        lstat(name.c_str(), &status);
        char mode[8];
        std::snprintf(mode, sizeof mode, " %03o", status.st_mode & 0777);
        file += mode;
        // Says something about the time only for files that the caller planted.
        if (planted.contains(name)) file += WrittenAt(name) == planted.at(name) ? ", untouched" : ", written since";
        shown.insert(file);
    }
    std::string said;
    for (const std::string& file : shown) said += " " + file;
    return said + "\n";
}

/// When each file whose name begins with "map.vyk" was last written.
std::map<std::string, timespec> MapFilesWritten() {
    std::map<std::string, timespec> written;
    for (const std::string& name : NamesStartingWith("map.vyk")) written[name] = WrittenAt(name);
    return written;
}

TEST_F(Files, ASaveLandsBesideOtherCopiesOrFailsLeavingTheFolderAsItWasInAnyFolder) {
    // The cases cross two ways of saving, through an unnamed file or a named copy, with two
    // savers, the folder's owner and another user. The last has a file system that may make
    // unnamed files, but without /proc they cannot be given a name.
    const struct {
        const char* folder;
        bool unnamed_files;
        bool owned;  ///< Whether the saving user owns the folder; if not, the user may write it all the same.
        /// Whether /proc is missing, as in some chroots, so that an unnamed file could never be given its name.
        bool without_proc = false;
    } folders[] = {
        {"ordinary", true, true},       {"shared", true, false},        {"plain", false, true},
        {"plain shared", false, false}, {"no proc", false, true, true},
    };
    std::string cannot;
    for (const auto& f : folders) {
        const std::string said = InChild([&](int told) {
            // Whatever hangs ends this process, and with it the file system.
            alarm(60);
            // Without a umask a new file is given 0666, unless the save gives it the 0640 of the map.
            umask(0);
            // Becoming another user takes real root; a user namespace of one user has nobody else
            // in it.
            if (!f.owned && getuid() != 0) return Tell(told, "cannot: only root can save as another user here");
            const std::string no_namespaces = EnterNamespacesOfOurOwn();
            if (!no_namespaces.empty()) return Tell(told, "cannot: " + no_namespaces);
            // Hidden only now, because entering the namespaces writes to files under /proc.
            if (f.without_proc && mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
                return Tell(told, "cannot: " + Failed("/proc cannot be hidden"));
            pid_t server = 0;
            const std::string no_folder = f.unnamed_files || f.without_proc
                                              ? (std::filesystem::create_directory(f.folder), "")
                                              : MountFolderWithoutUnnamedFiles(f.folder, !f.owned, server);
            const auto end_server = [&] {
                if (server > 0 && kill(server, SIGKILL) == 0) waitpid(server, nullptr, 0);
            };
            if (!no_folder.empty()) {
                end_server();
                return Tell(told, "cannot: " + no_folder);
            }
            // Asked after the namespaces are entered, where an ordinary user's id has become 0.
            const uid_t saver = f.owned ? getuid() : kNobody;
            // 0711 lets the other user pass through the scratch folder without listing it, and
            // 0777 lets that user write in the folder itself.
            if (!f.owned && (chmod(dir.path.c_str(), 0711) != 0 || chmod(f.folder, 0777) != 0))
                return Tell(told, "cannot: " + Failed("no folder for everybody"));
            std::filesystem::current_path(f.folder);
            // The group is changed first, because after giving up root the process could no longer
            // change it.
            const auto as_saver = [&] { return f.owned || (setgid(kNobody) == 0 && setuid(kNobody) == 0); };
            const auto plant = [&](const std::string& name, const std::string& content, int minutes_ago,
                                   mode_t mode = 0666) {
                std::ofstream(name) << content;
                if (chmod(name.c_str(), mode) != 0 || chown(name.c_str(), saver, saver) != 0)
                    Tell(told, Failed("cannot plant " + name) + "\n");
                if (minutes_ago) WrittenMinutesAgo(name, minutes_ago);
            };
            // Each save is the first process of a pid namespace of its own, as the live writer's is, so that
            // copies named by the process id would meet.
            const auto save = [&](const std::string& when, bool fails = false) {
                struct stat before = {};
                stat(".", &before);
                bool kept = false;
                waitpid(StartFirstOfItsOwn([&] {
                            const bool saved = as_saver() && ReplaceFile("map.vyk", [&](FILE* file) {
                                                   struct stat now = {};
                                                   // An unnamed file leaves the folder's time alone
                                                   // while it is written, whereas a named copy changes
                                                   // it. The flag is set and reported inside the same
                                                   // child; the parent's own variable stays false.
                                                   kept = stat(".", &now) == 0 && now.st_mtim == before.st_mtim;
                                                   if (!fails) return std::fputs("ours", file) >= 0;
                                                   std::fputs("half", file);
                                                   std::fflush(file);
                                                   // The save has to clean up and still hand this errno
                                                   // to its caller, since the report below prints it.
                                                   errno = ENOSPC;  // As a full disk says.
                                                   return false;
                                               });
                            Tell(told, when + ": " + (saved ? "saved" : std::strerror(errno)) +
                                           (f.unnamed_files && kept ? ", the folder's time kept" : "") + "\n");
                        }),
                        nullptr, 0);
            };

            // The new map must keep these permissions, although without a umask a new file would
            // get 0666.
            plant("map.vyk", "old", 0, 0640);
            plant("map.vyk.Zq09xA.part", "left two hours ago", 120);
            // Here the old copy is removed, which changes the folder's time before the write
            // begins, so the expected text claims no kept time.
            save("two hours ago");
            Tell(told, MapFiles({}));

            plant("map.vyk.Zq09xA.part", "left half an hour ago", 30);
            const std::map<std::string, timespec> planted = {{"map.vyk.Zq09xA.part", WrittenAt("map.vyk.Zq09xA.part")}};
            // One pipe tells that the writer's copy is open and the other lets it go on, so the
            // second save certainly runs while the first is unfinished.
            int open_ends[2], go_ends[2];
            if (pipe(open_ends) != 0 || pipe(go_ends) != 0) return Tell(told, "no pipe");
            const pid_t writer = StartFirstOfItsOwn([&] {
                char go;
                const bool saved = as_saver() && ReplaceFile("map.vyk", [&](FILE* file) {
                                       // The flush makes "theirs" readable in a named copy, so the
                                       // listing can show it beside the finished save.
                                       return std::fputs("theirs", file) >= 0 && std::fflush(file) == 0 &&
                                              write(open_ends[1], "", 1) == 1 && read(go_ends[0], &go, 1) == 1;
                                   });
                Tell(told, saved ? "their save is done\n" : "their save failed\n");
            });
            // With this end closed, a writer that dies early makes the read below return 0 instead
            // of hanging.
            close(open_ends[1]);
            char is_open;
            if (read(open_ends[0], &is_open, 1) != 1) return Tell(told, "their copy was never open\n");
            save("half an hour ago, beside a live writer");
            Tell(told, MapFiles(planted));
            (void)!write(go_ends[1], "", 1);
            waitpid(writer, nullptr, 0);
            // The writer finishes last, so its content replaces "ours", and its copy is gone from
            // the folder.
            Tell(told, MapFiles(planted));

            // Records the times just before the failing save, which may change neither the map nor
            // the half-hour-old copy.
            const std::map<std::string, timespec> before_failure = MapFilesWritten();
            save("a save whose write fails", true);
            Tell(told, MapFiles(before_failure));
            end_server();
        });
        if (said.starts_with("cannot: ")) {
            cannot += std::string(" ") + f.folder + ": " + said.substr(8) + ".";
            continue;
        }
        const std::string kept = f.unnamed_files ? ", the folder's time kept" : "";
        // An unfinished save is visible in the folder only where it needs a named copy.
        const std::string theirs = f.unnamed_files ? "" : " <copy>=theirs 640";
        EXPECT_EQ(said,
                  "two hours ago: saved\n"
                  " map.vyk=ours 640\n"
                  "half an hour ago, beside a live writer: saved" +
                      kept + "\n <copy>=left half an hour ago 666, untouched" + theirs +
                      " map.vyk=ours 640\n"
                      "their save is done\n"
                      " <copy>=left half an hour ago 666, untouched map.vyk=theirs 640\n"
                      "a save whose write fails: No space left on device" +
                      kept +
                      "\n"
                      " <copy>=left half an hour ago 666, untouched map.vyk=theirs 640, untouched\n")
            << f.folder;
    }
    if (!cannot.empty()) GTEST_SKIP() << "not every folder can be had here:" << cannot;
}

/// Each file and folder in `folder`, with the content of each file, in the order of their names.
std::string Listing(const std::filesystem::path& folder) {
    std::set<std::string> shown;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        shown.insert(entry.is_directory()
                         ? name + "/"
                         : name + "=" + std::string(AsText(ReadFile(entry.path()).value_or(std::vector<uint8_t>()))));
    }
    std::string said;
    for (const std::string& file : shown) said += " " + file;
    return said;
}

TEST_F(Files, ARefusedSaveNamesItsCauseAndLeavesTheFolderAsItWas) {
    // The first folder takes no new file. The second takes one, but its sticky bit keeps others
    // from replacing root's map. In the third the folder would allow a replacement, so the save
    // has to respect the map's own write protection.
    const struct {
        const char* folder;
        mode_t mode;
        mode_t map_mode;
        uid_t owner;  ///< Of the folder and the map.
        bool folder_named;
        const char* said;
    } cases[] = {
        {"locked", 0555, 0666, kNobody, true,
         ": Permission denied: the folder takes no new file, which saving the map needs"},
        {"sticky", 01777, 0666, 0, true,
         ": Operation not permitted: only the map's owner may replace it in this folder"},
        {"write-protected", 0755, 0444, kNobody, false, ": Permission denied"},
    };
    // 255 characters are the most that usual Linux file systems allow in a name. The map itself
    // fits, but a copy with ".", six characters and ".part" added does not.
    const std::string longest(255, 'm');
    std::ofstream(longest) << "old";
    const std::string before = Listing(".");
    EXPECT_EQ(Save(editor, longest),
              longest + ": File name too long: the copy that a save writes beside the map has a longer name");
    EXPECT_EQ(Listing("."), before);
    std::string cannot;
    for (const auto& c : cases) {
        const std::string map = c.folder + std::string("/map.vyk");
        dir.Write(map, "old");
        const std::string listed = Listing(c.folder);
        // Giving up root cannot be undone, so it happens in a child.
        const std::string said = InChild([&](int told) {
            // Root may add and replace files anywhere, and write any file, so the save is made as nobody, who is
            // missing where only root is mapped, as in a user namespace of one user.
            const bool root = geteuid() == 0;
            if (!root && c.owner == 0) return Tell(told, "cannot: only root can own the map here");
            if (root && (chmod(dir.path.c_str(), 0711) != 0 || chown(c.folder, c.owner, c.owner) != 0 ||
                         chown(map.c_str(), c.owner, c.owner) != 0))
                return Tell(told, Failed("root cannot give the map away"));
            if (chmod(map.c_str(), c.map_mode) != 0 || chmod(c.folder, c.mode) != 0)
                return Tell(told, Failed("cannot set the permissions"));
            if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
                return Tell(told, "cannot: " + Failed("root cannot become nobody here"));
            Tell(told, Save(editor, map));
        });
        // Gives the owner full access again, so that the folder can be listed here and removed
        // afterwards.
        std::filesystem::permissions(c.folder, std::filesystem::perms::owner_all);
        if (said.starts_with("cannot: ")) {
            cannot += std::string(" ") + c.folder + ": " + said.substr(8) + ".";
            continue;
        }
        EXPECT_EQ(said, (c.folder_named ? std::filesystem::canonical(c.folder).string() : map) + c.said);
        EXPECT_EQ(Listing(c.folder), listed) << c.folder;
    }
    if (!cannot.empty()) GTEST_SKIP() << "not every folder can be had here:" << cannot;
}

TEST_F(Files, MaterialsAreImportedAsFarAsTheFileGoes) {
    const MaterialTable before = editor.mat;
    // No material file has been written yet, so the first import must report an error.
    EXPECT_NE(ImportMaterials(editor), "");
    ASSERT_EQ(ExportMaterials(editor), "");
    editor.mat = {};
    ASSERT_EQ(ImportMaterials(editor), "");
    EXPECT_TRUE(editor.mat == before);

    dir.Write(kMaterialFilePath, "ABCD");
    ASSERT_EQ(ImportMaterials(editor), "");
    // Four bytes reach as far as the foreground and the glyph of the first cell; its background
    // keeps the grey it had.
    EXPECT_EQ(editor.mat[0].shade[0][0], (MatCell{{'A', 'B', 'C'}, 'D', {207, 207, 207}}));
}

TEST_F(Files, NewBuildsPatchesFromTheImage) {
    std::vector<uint8_t> grey(12 * 9);
    std::iota(grey.begin(), grey.end(), 0);
    WriteImage(kHeightImagePath, 12, 9, grey);
    New(editor);
    // Neighbouring patches share their edge samples, so n patches need 4 n + 1 pixels: 12 x 9
    // pixels make 2 x 2 patches, and the last three columns go unused.
    EXPECT_EQ(GetTerrainPatches(terrain), 4);
    // A sample is four times its pixel. (8, 2) is column 4 of row 1, pixel 12 + 4 = 16, and
    // belongs to two patches, so the next line checks the other copy.
    EXPECT_EQ(HeightAt(8, 2), 4 * 16);
    EXPECT_EQ(GetTerrainHeightMap(GetTerrainPatch(terrain, 0, 0))[9], 4 * 16);
    EXPECT_EQ(GetTerrainHeightMap(GetTerrainPatch(terrain, 1, 1))[24], 4 * 104);

    std::vector<uint8_t> rgb(5 * 5 * 3, 9);
    rgb[5] = 255;
    WriteImage(kHeightImagePath, 5, 5, rgb);
    New(editor);
    EXPECT_EQ(HeightAt(0, 0), 36);
    // One channel at 255 beside two at 9 counts in full, 4 x 255 = 1020; an average would give 4 x
    // 91 = 364.
    EXPECT_EQ(HeightAt(2, 0), 1020);
}

TEST_F(Files, AMergeLandsAtTheTargetAndKeepsItsDiagonals) {
    Furnish();
    VisualCellAt(100, 3) = 7;
    for (int x = 0; x < 16; ++x) SetTerrainDiag(GetTerrainPatch(terrain, x, 1), 0xFFFF);
    ASSERT_EQ(Save(editor, "other.vyk"), "");
    const Records before = SavedRecords();

    Confirm(DialogMode::kMerge, "other.vyk");
    EXPECT_TRUE(SavedRecords() == before) << "a typed path is not opened";

    // The target is rounded to whole patches of 8 units: 45 becomes 48 and -3 becomes 0. The
    // merged map therefore lies 6 patches further east, which widens the terrain from 16 to 22.
    pos_x = 45;
    pos_y = -3;
    OpenDialog(editor, DialogMode::kMerge);
    ChooseDialogItem(editor, {VYK_FILE, "missing.vyk"});
    EXPECT_TRUE(DialogComplains());
    ChooseDialogItem(editor, {VYK_FILE, "other.vyk"});
    ConfirmDialog(editor);
    EXPECT_FALSE(editor.merge._terrain);

    EXPECT_EQ(GetTerrainPatches(terrain), 22 * 16);
    EXPECT_EQ(HeightAt(64, 64), 80);
    EXPECT_EQ(HeightAt(112, 64), 80);
    EXPECT_EQ(VisualCellAt(100, 3), 7);
    EXPECT_EQ(VisualCellAt(148, 3), 7);
    // Columns 16 to 21 exist only through the merge, so their diagonals must come from the merged
    // file.
    for (int x = 16; x < 22; ++x) EXPECT_EQ(GetTerrainDiag(GetTerrainPatch(terrain, x, 1)), 0xFFFF) << x;

    const Census census = TakeCensus();
    ASSERT_TRUE(census.meshes.size() == 2 && census.sprites.size() == 2 && census.templates.size() == 2);
    EXPECT_EQ(census.live_items.size(), 2u);
    // The order of the instances is not fixed, so the sum of both x positions is compared: the
    // mesh at 50 and its copy at 50 + 48 = 98.
    EXPECT_NEAR(census.meshes[0][12] + census.meshes[1][12], 50 + 98, 1e-4);
    float a[3], b[3];
    GetInstItem(census.templates[0], a, nullptr);
    GetInstItem(census.templates[1], b, nullptr);
    EXPECT_NEAR(a[0] + b[0], 70 + 118, 1e-4);

    // A single undo takes back the whole merge, with its patches and its instances.
    URDO_Undo(kUndoAction);
    EXPECT_TRUE(SavedRecords() == before);
}

TEST_F(Files, AMergeBeyondTheEdgeOfTheWorldIsRefused) {
    ASSERT_EQ(Save(editor, "other.vyk"), "");
    // So far out the merged terrain would leave the range of the world. The refusal must come
    // before anything is recorded, so there is nothing to undo.
    pos_x = 1 << 30;
    OpenDialog(editor, DialogMode::kMerge);
    ChooseDialogItem(editor, {VYK_FILE, "other.vyk"});
    ConfirmDialog(editor);
    EXPECT_TRUE(DialogComplains());
    EXPECT_FALSE(URDO_CanUndo());
}

}  // namespace
