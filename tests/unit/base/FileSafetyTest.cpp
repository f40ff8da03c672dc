// What every write promises besides atomicity (the cuts at every step are in
// tests/cli/FileSafetyCliTest.cpp): leftovers of killed writes go, and only
// ours; protected targets stay; permission bits are kept; secrets stay with
// their owner; the bank-set writer carries the folder's other files over.
// Reading refuses anything but a regular file without blocking.
#include "base/AtomicFile.h"
#include "base/Error.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using fabrello::Error;
using fabrello::FileAccess;
using fabrello::PendingFile;
using fabrello::Read_File;
using fabrello::Write_File_Atomic;
using fabrello::Write_File_Set_Atomic;
using fabrello::test::Read_All;
using fabrello::test::TempDir;
using fabrello::test::Write_All;
namespace fs = std::filesystem;

namespace {

// Keeps the permission, set-id and sticky bits and drops the file type. For example, 0100644 for a
// regular file gives 0644.
mode_t modeOf(const fs::path& p)
{
    struct stat st{};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// The id of a process that has ended.
pid_t deadPid()
{
    // The child leaves at once through _exit, which skips the parent's atexit handlers and stdio
    // flushes. waitpid reaps it, so the id belongs to no running process of ours.
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Returns the message of the Error that f throws, or an empty string when f returns normally.
// Other exception types pass on to the test.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(FileSafety, LeftoversOfKilledWritesOfTheTargetGoAndNothingElse)
{
    TempDir dir;
    const std::string dead = std::to_string(deadPid());
    // The parent of the test process lives while the test runs, so this id stands for a writer
    // that may still be working.
    const std::string alive = std::to_string(::getppid());
    // Each name is planted beside the target, and removed says whether writing ParGen.xml should
    // delete it. Only the first name has the target's prefix, an ended pid and six letters or
    // digits.
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".ParGen.xml.tmp-" + dead + "-aB3dE9", true},
        {".ParGen.xml.tmp-" + alive + "-aB3dE9", false},  // its writer may still rename it
        {".ParGen.xml.tmp-" + dead + "-aB3dE", false},    // not six letters
        {".ParGen.xml.tmp-" + dead + "-aB3d_9", false},
        {".ParGen.xml.tmp--aB3dE9", false},
        {".Other.xml.tmp-" + dead + "-aB3dE9", false},    // another target's
        {".ParGen.xml.backup", false},
        {"ParGen.xml.tmp-" + dead + "-aB3dE9", false},
    };
    for (const auto& c : cases)
        Write_All(dir / c.name, "x");
    fs::create_directory(dir / (".ParGen.xml.tmp-" + dead + "-Folder"));
    // Writing the target is what triggers the cleanup of its leftovers.
    Write_File_Atomic(dir / "ParGen.xml", "<Par_Gen/>");
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir / (".ParGen.xml.tmp-" + dead + "-Folder"))) << "a folder is never ours";
    EXPECT_EQ(Read_All(dir / "ParGen.xml"), "<Par_Gen/>");
}

TEST(FileSafety, AReplacedFileKeepsItsPermissionBitsAndSecretsStayWithTheirOwner)
{
    TempDir dir;
    // The umask can only be read by setting it, so it is set to 022 and then put back at once.
    // mask is the real umask, which predicts a new Normal file's mode: umask 022 gives 0666 & ~022
    // = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // before is the mode given to an existing file first, and after is the expected mode. A Normal
    // write keeps the old mode, while OwnerOnly ends at 0600 in every case listed.
    struct Case {
        const char* what;
        int before; // -1: no file yet
        FileAccess access;
        mode_t after;
    } cases[] = {
        {"a new file", -1, FileAccess::Normal, mode_t(0666 & ~mask)},
        {"a new secret", -1, FileAccess::OwnerOnly, 0600},
        {"made private by the user", 0600, FileAccess::Normal, 0600},
        {"shared with the group", 0664, FileAccess::Normal, 0664},
        {"executable", 0755, FileAccess::Normal, 0755},
        {"a secret written by an older version", 0644, FileAccess::OwnerOnly, 0600},
        {"a secret the owner may only write", 0640, FileAccess::OwnerOnly, 0600},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A fresh file per case, so no earlier case's mode carries into the next.
        const fs::path file = dir / ("f" + std::to_string(i++));
        if (c.before >= 0) {
            Write_All(file, "old");
            ::chmod(file.c_str(), mode_t(c.before));
        }
        Write_File_Atomic(file, "new", c.access);
        EXPECT_EQ(modeOf(file), c.after) << c.what;
        EXPECT_EQ(Read_All(file), "new") << c.what;
    }
}

// The superuser passes every permission check, so a file with no write
// permission for anyone is refused as well: the user protected it on purpose.
TEST(FileSafety, AReadOnlyTargetIsRefusedByNameAndKept)
{
    TempDir dir;
    const fs::path file = dir / "device.xml";
    Write_All(file, "protected");
    ::chmod(file.c_str(), 0444);
    // The message must name both the path and the reason.
    const std::string e = errorOf([&] { Write_File_Atomic(file, "new"); });
    EXPECT_NE(e.find(file.string()), std::string::npos) << e;
    EXPECT_NE(e.find("read-only"), std::string::npos) << e;
    EXPECT_EQ(Read_All(file), "protected");
    EXPECT_EQ(modeOf(file), mode_t(0444));
    // A single entry means no temporary file was left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "nothing left beside it";
}

// bin holds bank1.bin to bank3.bin with "old n". files is the replacement set, mixing Normal and
// OwnerOnly access.
struct SetFolder {
    TempDir tmp;
    // Members start in declaration order, so tmp exists before bin is built from it; swapping the
    // two lines would read an unbuilt TempDir.
    fs::path bin = tmp / "bin";
    std::vector<PendingFile> files{{"bank1.bin", "new 1", FileAccess::Normal},
                                   {"bank2.bin", "new 2", FileAccess::OwnerOnly},
                                   {"bank3.bin", "new 3", FileAccess::OwnerOnly}};
    SetFolder()
    {
        fs::create_directory(bin);
        for (int n = 1; n <= 3; ++n)
            Write_All(bin / ("bank" + std::to_string(n) + ".bin"), "old " + std::to_string(n));
    }
    // True only when all three banks still hold their old contents.
    bool oldSetStays() const
    {
        return Read_All(bin / "bank1.bin") == "old 1" && Read_All(bin / "bank2.bin") == "old 2"
               && Read_All(bin / "bank3.bin") == "old 3";
    }
};

TEST(FileSafety, TheSetCarriesTheFolderOverWithItsOtherFilesAndModes)
{
    // The folder's 0750 and bank1's 0640 must survive, since bank1 is Normal. bank3's 0644 must
    // become 0600, since bank3 is OwnerOnly, and notes.txt, which is not in the set, must be
    // carried over.
    SetFolder s;
    Write_All(s.bin / "notes.txt", "mine");
    ::chmod(s.bin.c_str(), 0750);
    ::chmod((s.bin / "bank1.bin").c_str(), 0640);
    ::chmod((s.bin / "bank3.bin").c_str(), 0644);
    Write_File_Set_Atomic(s.bin, s.files);
    EXPECT_EQ(Read_All(s.bin / "bank1.bin"), "new 1");
    EXPECT_EQ(Read_All(s.bin / "bank3.bin"), "new 3");
    EXPECT_EQ(Read_All(s.bin / "notes.txt"), "mine");
    EXPECT_EQ(modeOf(s.bin), mode_t(0750));
    EXPECT_EQ(modeOf(s.bin / "bank1.bin"), mode_t(0640));
    EXPECT_EQ(modeOf(s.bin / "bank2.bin"), mode_t(0600));
    EXPECT_EQ(modeOf(s.bin / "bank3.bin"), mode_t(0600));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(s.tmp.path()))
        ++entries;
    // A single entry in the parent means no staging or old folder was left beside bin.
    EXPECT_EQ(entries, 1) << "only bin is left in its parent";
}

TEST(FileSafety, ASymbolicLinkToTheSetFolderStaysALink)
{
    SetFolder s;
    const fs::path link = s.tmp / "link";
    fs::create_directory_symlink(s.bin, link);
    // The link is written through; the files change inside bin, while the link itself stays a
    // link.
    Write_File_Set_Atomic(link, s.files);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read_All(s.bin / "bank2.bin"), "new 2");
}

TEST(FileSafety, WhatWouldStopTheSetIsRefusedBeforeAnythingChanges)
{
    // Each case breaks the folder in one way and gives the phrase the error must contain.
    struct Case {
        const char* what;
        std::function<void(SetFolder&)> arrange;
        const char* said;
    } cases[] = {
        {"a read-only bank file", [](SetFolder& s) { ::chmod((s.bin / "bank2.bin").c_str(), 0444); },
         "bank2.bin is read-only"},
        {"a read-only folder", [](SetFolder& s) { ::chmod(s.bin.c_str(), 0555); }, "bin is read-only"},
        {"a folder in a bank's place",
         [](SetFolder& s) {
             fs::remove(s.bin / "bank3.bin");
             fs::create_directories(s.bin / "bank3.bin" / "x");
         },
         "bank3.bin: something other than a file"},
        {"a sub-folder that cannot be carried over",
         [](SetFolder& s) { fs::create_directory(s.bin / "archive"); }, "it holds the folder archive"},
    };
    for (const auto& c : cases) {
        SetFolder s;
        c.arrange(s);
        const std::string e = errorOf([&] { Write_File_Set_Atomic(s.bin, s.files); });
        EXPECT_NE(e.find(c.said), std::string::npos) << c.what << ": " << e;
        ::chmod(s.bin.c_str(), 0755);
        // In the folder-in-a-bank's-place case bank3.bin is a directory, so the old set cannot be
        // compared and the check is skipped.
        if (fs::is_regular_file(s.bin / "bank3.bin")) {
            EXPECT_TRUE(s.oldSetStays()) << c.what;
        }
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(s.tmp.path()))
            ++entries;
        EXPECT_EQ(entries, 1) << c.what << ": nothing left beside bin";
    }
}

TEST(FileSafety, ReadingTakesRegularFilesOnlyAndNeverBlocks)
{
    TempDir dir;
    Write_All(dir / "a.lng", "STR 1 = x");
    // Opening a named pipe for reading with no writer waits. If the reader opened it before
    // checking its type, this test would hang rather than fail.
    ASSERT_EQ(::mkfifo((dir / "pipe.lng").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.lng");
    struct Case {
        fs::path path;
        bool ok;
        const char* said;
    } cases[] = {
        {dir / "a.lng", true, ""},
        {dir / "pipe.lng", false, "a named pipe"},
        {dir / "folder.lng", false, "a folder"},
        {"/dev/zero", false, "not a regular file"},
        {dir / "missing.lng", false, "does not exist"},
        {dir / std::string(300, 'n'), false, "too long"},
    };
    for (const auto& c : cases) {
        std::string bytes, error;
        // For the readable file, said is "", which find always locates at 0, so only the result is
        // checked there.
        EXPECT_EQ(Read_File(c.path, bytes, &error), c.ok) << c.path;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.path << ": " << error;
    }
}

} // namespace
