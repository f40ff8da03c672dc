// The atomic writer: what it leaves on disk after a success and after each
// kind of failure. The failures are ones no permission lifts (a missing
// folder, a file or folder in the way, the file-size limit), so the test
// means the same when the suite runs as root.
#include "base/AtomicFile.h"

#include "base/Error.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace fabrello {
namespace {

namespace fs = std::filesystem;
using test::FileSizeLimit;
using test::Read_All;
using test::TempDir;
using test::Write_All;

// The names in a folder, sorted: a failed write must not leave a temporary file.
std::vector<std::string> names(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(AtomicFile, WritesNewAndReplacesOldFilesWhole)
{
    TempDir dir;
    const struct {
        const char* what;
        std::string old; // empty: no file before
        std::string bytes;
    } cases[] = {
        {"new file", "", "abc"},
        {"empty file", "", ""},
        {"longer than before", "short", std::string(100000, 'x')},
        {"shorter than before", std::string(5000, 'y'), "z"},
        {"binary bytes", "old", std::string("\0\xFF\r\n", 4)},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / "f.bin";
        // The file is removed before each case so the previous case's result does not act as the
        // old file.
        fs::remove(file);
        if (!c.old.empty())
            Write_All(file, c.old);
        Write_File_Atomic(file, c.bytes);
        EXPECT_EQ(Read_All(file), c.bytes) << c.what;
        // Only f.bin remains, so the write leaves no temporary after a success either.
        EXPECT_EQ(names(dir.path()), std::vector<std::string>{"f.bin"}) << c.what;
    }
}

TEST(AtomicFile, PermissionsFollowTheAccessKind)
{
    TempDir dir;
    // A fixed umask of 022 makes the expected modes certain: a plain file comes out as 0644 and
    // OwnerOnly as 0600. The old mask is restored before the checks.
    const mode_t mask = ::umask(022);
    Write_File_Atomic(dir / "plain", "x");
    Write_File_Atomic(dir / "secret", "x", FileAccess::OwnerOnly);
    ::umask(mask);
    EXPECT_EQ(fs::status(dir / "plain").permissions() & fs::perms::all, fs::perms(0644));
    EXPECT_EQ(fs::status(dir / "secret").permissions() & fs::perms::all, fs::perms(0600));
}

TEST(AtomicFile, FailuresThrowNameTheFileAndLeaveEverythingAsItWas)
{
    TempDir dir;
    Write_All(dir / "old.txt", "old");
    Write_All(dir / "plain", "a file");
    fs::create_directory(dir / "folder");
    Write_All(dir / "folder" / "inside", "kept");
    const struct {
        const char* what;
        fs::path target;
        rlim_t sizeLimit; // 0: none
    } cases[] = {
        {"missing folder", dir / "missing" / "f.txt", 0},
        {"a file where the folder should be", dir / "plain" / "f.txt", 0},
        {"a folder where the file should be", dir / "folder", 0},
        {"write cut by the file-size limit", dir / "old.txt", 1000},
    };
    // Each target fails a different way: an absent parent, a parent that is a file, a target that
    // is a folder, and a write cut at 1000 of these 5000 bytes.
    const std::string bytes(5000, 'n');
    for (const auto& c : cases) {
        try {
            // The size limit lasts only for this branch's scope, so the checks after it run
            // without it.
            if (c.sizeLimit) {
                FileSizeLimit small(c.sizeLimit);
                Write_File_Atomic(c.target, bytes);
            } else {
                Write_File_Atomic(c.target, bytes);
            }
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            // rfind(..., 0) == 0 means the message starts with the target path and a colon.
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write the file " + c.target.string() + ": ", 0), 0u)
                << c.what << ": " << e.what();
        }
        // After every failure the folder holds only what was put there, old.txt keeps its text and
        // the folder in the way is untouched.
        EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"folder", "old.txt", "plain"})) << c.what;
        EXPECT_EQ(Read_All(dir / "old.txt"), "old") << c.what;
        EXPECT_EQ(names(dir / "folder"), std::vector<std::string>{"inside"}) << c.what;
    }
}

TEST(AtomicFile, SeveralFilesAreWrittenAllOrNone)
{
    TempDir dir;
    const fs::path set = dir / "set";
    fs::create_directory(set);
    Write_All(set / "a", "old a");
    Write_All(set / "b", "old b");
    // The second file runs into the size limit: neither target changes.
    {
        FileSizeLimit small(1000);
        // Even a, small enough for the limit, must stay old, because b fails within the same set.
        EXPECT_THROW(Write_File_Set_Atomic(set, {{"a", "new a"}, {"b", std::string(5000, 'b')}}), Error);
    }
    EXPECT_EQ(Read_All(set / "a"), "old a");
    EXPECT_EQ(Read_All(set / "b"), "old b");
    EXPECT_EQ(names(set), (std::vector<std::string>{"a", "b"}));
    // No staging folder is left beside set.
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"set"}));

    // A set may add files, here an empty c, beside those it replaces.
    Write_File_Set_Atomic(set, {{"a", "new a"}, {"b", "new b"}, {"c", ""}});
    EXPECT_EQ(Read_All(set / "a"), "new a");
    EXPECT_EQ(Read_All(set / "b"), "new b");
    EXPECT_EQ(names(set), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"set"}));
}

TEST(AtomicFile, PreviousSetLeftForLaterRemovalKeepsTheCarriedFiles)
{
    TempDir dir;
    const fs::path set = dir / "set";
    fs::create_directory(set);
    Write_All(set / "a", "old a");
    Write_All(set / "kept", "kept");

    // Passing a RetiredFileSet keeps the previous folder instead of deleting it; the write fills
    // in its name.
    RetiredFileSet retired;
    Write_File_Set_Atomic(set, {{"a", "new a"}}, retired);
    EXPECT_EQ(Read_All(set / "a"), "new a");
    // kept was not in the new set yet is still there, carried over from the previous folder.
    EXPECT_EQ(Read_All(set / "kept"), "kept");
    // The previous set stays beside the folder, whole, until removed.
    ASSERT_FALSE(retired.name.empty());
    EXPECT_EQ(Read_All(dir / retired.name / "a"), "old a");
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{retired.name, "set"}));

    // Removal deletes the retired folder and clears the name, so a second call has nothing to
    // remove.
    Remove_Retired_File_Set(retired);
    EXPECT_TRUE(retired.name.empty());
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"set"}));
    EXPECT_EQ(names(set), (std::vector<std::string>{"a", "kept"}));
    EXPECT_EQ(Read_All(set / "kept"), "kept");

    // A first write has no previous set; removing nothing is harmless.
    const fs::path fresh = dir / "fresh";
    // retired was cleared by the removal above, and writing a set folder that did not exist leaves
    // it empty.
    Write_File_Set_Atomic(fresh, {{"x", "x"}}, retired);
    EXPECT_TRUE(retired.name.empty());
    Remove_Retired_File_Set(retired);
    EXPECT_EQ(Read_All(fresh / "x"), "x");
}

TEST(AtomicFile, PreparedSetChangesNothingUntilCommittedAndGoesWhenDropped)
{
    TempDir dir;
    const fs::path set = dir / "set";
    fs::create_directory(set);
    Write_All(set / "a", "old a");
    {
        FileSetWrite dropped;
        // Prepare writes everything into a folder beside set but leaves set itself alone.
        dropped.Prepare(set, {{"a", "dropped a"}});
        EXPECT_EQ(Read_All(set / "a"), "old a");
        EXPECT_EQ(names(dir.path()).size(), 2u); // the set and the prepared folder beside it
    }
    // Destroying an uncommitted FileSetWrite removed its prepared folder.
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"set"}));
    EXPECT_EQ(Read_All(set / "a"), "old a");

    FileSetWrite write;
    write.Prepare(set, {{"a", "new a"}, {"b", "new b"}});
    EXPECT_EQ(Read_All(set / "a"), "old a");
    // Commit puts the prepared folder in place of set and leaves nothing beside it.
    write.Commit();
    EXPECT_EQ(Read_All(set / "a"), "new a");
    EXPECT_EQ(Read_All(set / "b"), "new b");
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"set"}));
    EXPECT_THROW(write.Commit(), Error); // once only
}

TEST(AtomicFile, ReadFileReadsRegularFilesOnly)
{
    TempDir dir;
    Write_All(dir / "f", std::string("a\0b", 3));
    Write_All(dir / "empty", "");
    fs::create_directory(dir / "folder");
    const struct {
        const char* what;
        fs::path file;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"file", dir / "f", true, std::string("a\0b", 3)},
        {"empty file", dir / "empty", true, ""},
        {"missing", dir / "none", false, ""},
        {"folder", dir / "folder", false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        // Read_File reports success through its return value; out is checked only on success and
        // then holds the bytes as they are, the NUL included.
        EXPECT_EQ(Read_File(c.file, out), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.what;
        }
    }
}

} // namespace
} // namespace fabrello
