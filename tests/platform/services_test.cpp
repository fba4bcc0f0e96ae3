/*
 * Runs the platform layer's folder, mutex, thread and pseudo-terminal calls against the real
 * system. The folder tests use relative paths inside a ScratchDir. The terminal tests start a
 * shell through OpenShell and read its answers with ReadLine, so each script is written to print,
 * or wait for input, at a known point.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/pty.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(Services, ListDirReportsFoldersAndRegularFiles) {
    ScratchDir dir;
    dir.Write("file", "");
    dir.Write("folder/inner", "");
    std::filesystem::create_symlink("file", "link");

    using Entries = std::map<std::string, VYK_DirItem>;
    Entries entries;
    const DirItemFn note = [](VYK_DirItem kind, const char* name, void* cookie) {
        return static_cast<Entries*>(cookie)->emplace(name, kind).second;
    };
    // Counts ".", "..", "file" and "folder". The symbolic link is left out, and so is "inner",
    // which lies one level down.
    EXPECT_EQ(vykListDir(".", note, &entries), 4);
    EXPECT_EQ(entries, (Entries{{".", VYK_DIR}, {"..", VYK_DIR}, {"file", VYK_FILE}, {"folder", VYK_DIR}}));
    EXPECT_EQ(vykListDir(".", note, &entries), 0) << "the first entry is refused, being known";
    EXPECT_EQ(vykListDir(".", nullptr, nullptr), 4);
    EXPECT_EQ(vykListDir("file", note, &entries), -1);
}

TEST(Services, CurrentDirEndsInOneSlashIfThatFits) {
    ScratchDir restores_the_directory;
    const struct {
        const char* dir;
        int size;
        std::string expected;
    } cases[] = {{"/usr", 6, "/usr/"}, {"/usr", 5, "/usr"}, {"/usr", 4, ""}, {"/", 9, "/"}};
    // The size includes the terminator: "/usr/" needs 6 bytes, 5 leave no room for the slash, and
    // 4 cannot hold "/usr" at all. The root already ends in its slash and gets no second one.
    for (const auto& c : cases) {
        ASSERT_TRUE(vykSetCurDir(c.dir));
        // The filling shows that a failed call still writes an empty string.
        std::vector<char> buf(c.size, 'x');
        EXPECT_EQ(vykGetCurDir(buf.data(), c.size), !c.expected.empty());
        EXPECT_EQ(buf.data(), c.expected);
    }
    EXPECT_FALSE(vykSetCurDir("/no/such/folder"));
}

TEST(Services, AThreadWaitsForTheMutexAndReturnsItsResult) {
    struct Shared {
        VYK_MUTEX* mutex = vykCreateMutex();
        int value = 0;
    } shared;
    const auto double_it = [](void* arg) -> void* {
        auto& state = *static_cast<Shared*>(arg);
        vykMutexLock(state.mutex);
        state.value *= 2;
        vykMutexUnlock(state.mutex);
        return &state.value;
    };
    // Taken before the thread exists, so the doubling must wait for the 21 and gives 42. Without
    // the wait, 0 could be doubled first and then overwritten.
    EXPECT_EQ(vykMutexLock(shared.mutex), 0);
    VYK_THREAD* thread = vykCreateThread(double_it, &shared);
    shared.value = 21;
    EXPECT_EQ(vykMutexUnlock(shared.mutex), 0);
    EXPECT_EQ(vykWaitForThread(thread), &shared.value);
    EXPECT_EQ(shared.value, 42);
    vykDeleteMutex(shared.mutex);
}

VYK_PTY* OpenShell(std::string script) {
    char name[] = "sh", option[] = "-c";
    char* const argv[] = {name, option, script.data(), nullptr};
    return vykOpenPty(80, 25, name, argv, nullptr);
}

/// Ends early when reading fails.
std::string ReadLine(VYK_PTY* pty) {
    std::string line;
    for (char c; vykReadPTY(pty, &c, 1) == 1 && c != '\n';)
        if (c != '\r') line += c;
    return line;
}

TEST(Pty, TheProgramSeesItsSizeAndItsInput) {
    // Echo is off so that the typed word does not come back ahead of the answer. The `read` holds
    // the second `stty size` back until the resize is done. Rows are printed before columns.
    VYK_PTY* pty = OpenShell("stty -echo; stty size; read word; echo $word $(stty size)");
    ASSERT_TRUE(pty);
    EXPECT_EQ(ReadLine(pty), "25 80");
    vykResizePTY(pty, 100, 40);
    EXPECT_EQ(vykWritePTY(pty, "now\n", 4), 4);
    EXPECT_EQ(ReadLine(pty), "now 40 100");
    vykClosePTY(pty);
}

TEST(Pty, UnblockingWakesTheReaderAndClosingHangsUp) {
    VYK_PTY* first = OpenShell("read nothing");
    VYK_PTY* second = OpenShell("read nothing");
    const auto read_once = [](void* pty) -> void* {
        char c;
        return vykReadPTY(static_cast<VYK_PTY*>(pty), &c, 1) == -1 ? pty : nullptr;
    };
    VYK_THREAD* reader = vykCreateThread(read_once, first);
    // Nothing orders this against the reader's call, so the read must fail whether it has begun or
    // not.
    vykUnblockPTY(first);
    EXPECT_EQ(vykWaitForThread(reader), first);
    EXPECT_EQ(read_once(first), first);
    vykClosePTY(first);  // Would never return if the second program held the first terminal open.
    vykClosePTY(second);

    VYK_PTY* missing = vykOpenPty(80, 25, "/no/such/program", nullptr, nullptr);
    EXPECT_EQ(read_once(missing), missing);
    vykClosePTY(missing);
}

}  // namespace
