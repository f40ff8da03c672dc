// The installed programs: `cmake --install` into a scratch prefix, then the
// programs run as an ordinary user (uid 65534 through setpriv when the tests run
// as root) with a scratch home folder. The first start makes the user's folders
// and gives the demo; a configuration is created, compiled, linted, handed off
// and sent to the simulated converter; nothing is written outside the user's
// folders. The desktop entry and the metainfo pass their validators.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using fabrello::test::ChildProcess;
using fabrello::test::CliResult;
using fabrello::test::Read_All;
using fabrello::test::Run_Program;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// The user and group ID passed to setpriv and used for chown when the tests run as root.
constexpr uid_t kUser = 65534;

// Checks only these fixed folders, not the PATH environment variable.
bool onPath(const std::string& program)
{
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/sbin/", "/usr/local/bin/"})
        if (::access((std::string(dir) + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Every file below 'dir' with its size and change time.
std::map<std::string, std::pair<uintmax_t, long>> snapshot(const fs::path& dir)
{
    // Maps each path to its size and its change time in nanoseconds. Comparing two snapshots finds
    // files that were added, removed or rewritten.
    std::map<std::string, std::pair<uintmax_t, long>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // lstat records a symlink as itself rather than its target. st is zero-initialised, so a
        // failed lstat records 0, 0.
        struct stat st{};
        ::lstat(e.path().c_str(), &st);
        files[e.path().string()] = {uintmax_t(st.st_size), long(st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec)};
    }
    return files;
}

// One installation for the whole suite: installing is the slow part.
class Installed : public ::testing::Test {
protected:
    // The install is shared across the whole suite. The TempDir is allocated with new so it lives
    // from SetUpTestSuite until TearDownTestSuite deletes it.
    static inline TempDir* s_root = nullptr;
    static inline fs::path s_prefix;
    static inline std::string s_installError;

    static void SetUpTestSuite()
    {
        s_root = new TempDir;
        // Group and others get read and execute, so the unprivileged user can reach and run the
        // installed files.
        fs::permissions(s_root->path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                            | fs::perms::others_read | fs::perms::others_exec);
        s_prefix = *s_root / "prefix";
        CliResult r = Run_Program({FABRELLO_CMAKE_COMMAND, "--install", FABRELLO_BINARY_DIR, "--prefix",
                                   s_prefix.string()});
        // The failure is stored rather than asserted. SetUp then fails every test with the
        // recorded output.
        if (r.status != 0)
            s_installError = r.out + r.err;
    }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override { ASSERT_EQ(s_installError, "") << "cmake --install failed"; }

    static fs::path bin(const std::string& program) { return s_prefix / "bin" / program; }
    static fs::path data() { return s_prefix / "share/fabrello"; }
};

// Runs installed programs as an ordinary user whose home is a scratch folder.
struct User {
    TempDir tmp;
    fs::path home = tmp / "home";
    fs::path runtime = tmp / "runtime"; // the session's folder, which a desktop provides
    std::vector<std::string> prefix;
    bool switched = false;

    User()
    {
        // Others get execute only: a switched user can reach home and runtime by name but cannot
        // list tmp.
        fs::permissions(tmp.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::create_directory(home);
        fs::create_directory(runtime);
        // The runtime folder is owner-only, as the XDG base directory rules require for
        // XDG_RUNTIME_DIR.
        fs::permissions(runtime, fs::perms::owner_all);
        // The user is switched only when running as root, setpriv is present, and a trial setpriv
        // run of true succeeds. Otherwise everything runs as the current user and switched stays
        // false.
        if (::geteuid() == 0 && onPath("setpriv")
            && Run_Program({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "true"}).status == 0) {
            EXPECT_EQ(::chown(home.c_str(), kUser, kUser), 0);
            EXPECT_EQ(::chown(runtime.c_str(), kUser, kUser), 0);
            prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            switched = true;
        }
        prefix.insert(prefix.end(), {"/usr/bin/env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_DATA_HOME",
                                     "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                                     "QT_QPA_PLATFORM=offscreen"});
    }
    // The command line is the user prefix, then the program, then its arguments.
    std::vector<std::string> argv(const fs::path& program, const std::vector<std::string>& args) const
    {
        std::vector<std::string> all = prefix;
        all.push_back(program.string());
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    CliResult run(const fs::path& program, const std::vector<std::string>& args) const
    {
        return Run_Program(argv(program, args));
    }
    // A file put into the user's folders by the test, owned by the user.
    void give(const fs::path& file, const std::string& bytes) const
    {
        // When switched, the file is handed to the unprivileged user so the programs can read or
        // replace it.
        Write_All(file, bytes);
        if (switched) {
            EXPECT_EQ(::chown(file.c_str(), kUser, kUser), 0);
        }
    }
    fs::path config() const { return home / ".config/Fabrello"; }
    fs::path data() const { return home / ".local/share/Fabrello"; }
};

// Returns the text after "index<TAB>" up to the end of that line, or "" if there is no such row.
// The "\n" prepended to the table lets the first row match too. Example: for table "9\tA\n" and
// index 9, the key "\n9\t" is found at 0, so from = 0 + 3 - 1 = 2, which points at "A".
std::string line(const std::string& table, int index)
{
    const std::string key = "\n" + std::to_string(index) + "\t";
    const size_t at = ("\n" + table).find(key);
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size() - 1;
    return table.substr(from, table.find('\n', from) - from);
}

} // namespace

TEST_F(Installed, TheTreeHoldsProgramsDataDesktopFilesAndManualPages)
{
    std::vector<fs::path> expected = {
        bin("fabrello-cli"), bin("fabrello-device"),
        data() / "LANGUAGE/English.lng", data() / "LANGUAGE/Deutsch.lng", data() / "LANGUAGE/Italiano.lng",
        data() / "CAT_EnOcean/eep.xml", data() / "MASTER/SimZRC.sim",
        data() / "PROJECTS/Demo/ParGen.xml", data() / "PROJECTS/Demo/EnOcean.xml",
        data() / "PROJECTS/Demo/MQTT_Set_Topic.xml",
        s_prefix / "share/applications/fabrello.desktop",
        s_prefix / "share/metainfo/example.corvane.Fabrello.metainfo.xml",
        s_prefix / "share/doc/fabrello/copyright",
        s_prefix / "share/doc/fabrello/changelog.gz",
    };
    // One gzip-compressed manual page in section 1 for each installed program.
    for (const char* page : {"fabrello", "fabrello-cli", "Ethernet_Update", "fabrello-device"})
        expected.push_back(s_prefix / "share/man/man1" / (std::string(page) + ".1.gz"));
    for (const auto& f : expected)
        EXPECT_TRUE(fs::is_regular_file(f)) << f;
    // Placeholder files are not installed, but the demo's empty bin folder is.
    EXPECT_FALSE(fs::exists(data() / "PROJECTS/Demo/bin/.gitkeep"));
    EXPECT_FALSE(fs::exists(data() / "LANGUAGE/.keep"));
    EXPECT_TRUE(fs::is_directory(data() / "PROJECTS/Demo/bin"));

    // Each icon is a PNG of its size (width and height from the IHDR chunk).
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // A PNG puts "PNG" at bytes 1 to 3, then the IHDR width at byte 16 and the height at byte
        // 20, both big-endian. At least 24 bytes are needed to read both.
        SCOPED_TRACE(size);
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = Read_All(s_prefix / "share/icons/hicolor" / dim / "apps/fabrello.png");
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        auto be32 = [&](size_t at) {
            return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16)
                   | (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), uint32_t(size));
        EXPECT_EQ(be32(20), uint32_t(size));
    }
}

TEST_F(Installed, DesktopEntryAndMetainfoPassTheirValidators)
{
    // any records whether at least one validator ran. If neither ran, the test is skipped rather
    // than passed.
    bool any = false;
    if (onPath("desktop-file-validate")) {
        any = true;
        CliResult r = Run_Program({"desktop-file-validate", (s_prefix / "share/applications/fabrello.desktop").string()});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        // Even hints fail the test: the validator must print nothing at all.
        EXPECT_EQ(r.out + r.err, "") << "hints or warnings";
    }
    if (onPath("appstreamcli")) {
        any = true;
        CliResult r = Run_Program({"appstreamcli", "validate", "--no-net",
                                   (s_prefix / "share/metainfo/example.corvane.Fabrello.metainfo.xml").string()});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.find("W:"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("E:"), std::string::npos) << r.out;
    }
    if (!any)
        GTEST_SKIP() << "desktop-file-validate and appstreamcli are not installed (scripts/install-deps.sh installs them)";
}

TEST_F(Installed, AnOrdinaryUserConfiguresAndUpdatesADeviceWritingOnlyIntoTheHomeFolder)
{
    User user;
    // Taken before any program runs, then compared at the end to prove the installation was not
    // written to.
    const auto installedBefore = snapshot(s_prefix);
    const fs::path projects = user.data() / "PROJECTS";

    // First start: the window program makes the user's folders and gives the demo.
    if (fs::exists(bin("fabrello"))) {
        CliResult r = user.run(bin("fabrello"), {"--quit-when-ready"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_regular_file(user.config() / "Fabrello.xml")) << "settings written at close";
    }
    CliResult created = user.run(bin("fabrello-cli"), {"new", "Plant"});
    ASSERT_EQ(created.status, 0) << created.err;
    // new prints the path of the new configuration, which sits under the user's data folder.
    EXPECT_EQ(created.out, (projects / "Plant").string() + "\n");
    // The demo check does not depend on the window program having run, so the first CLI start also
    // sets up the user's folders and copies the demo.
    for (const char* f : {"ParGen.xml", "EnOcean.xml", "MQTT_Set_Topic.xml"})
        EXPECT_EQ(Read_All(projects / "Demo" / f), Read_All(data() / "PROJECTS/Demo" / f)) << f;
    EXPECT_TRUE(fs::is_directory(user.data() / "LANGUAGE"));
    CliResult again = user.run(bin("fabrello-cli"), {"new", "Plant"});
    // Creating the same configuration a second time fails with status 1.
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("directory already exists"), std::string::npos) << again.err;

    // The shipped languages, and one the user dropped into the own LANGUAGE folder.
    user.give(user.data() / "LANGUAGE/Klingon.lng", "STR 9 = Own language\n");
    // Row 9 of the messages table. The English text is the default when no language is given.
    const std::string english = line(user.run(bin("fabrello-cli"), {"messages"}).out, 9);
    EXPECT_EQ(english, "None Configuration Opened ");
    EXPECT_NE(line(user.run(bin("fabrello-cli"), {"messages", "--language", "Deutsch"}).out, 9), english);
    // A .lng file in the user's own LANGUAGE folder is found by its name without the extension.
    EXPECT_EQ(line(user.run(bin("fabrello-cli"), {"messages", "--language", "Klingon"}).out, 9), "Own language");

    // The configuration gets the demo's content, is compiled, linted and handed off.
    CliResult copied = user.run("/bin/cp", {(projects / "Demo/ParGen.xml").string(),
                                            (projects / "Demo/EnOcean.xml").string(),
                                            (projects / "Demo/MQTT_Set_Topic.xml").string(),
                                            (projects / "Plant").string()});
    ASSERT_EQ(copied.status, 0) << copied.err;
    // build-image writes bank1.bin to bank3.bin into Plant/bin; the device comparison below reads
    // them from there.
    CliResult built = user.run(bin("fabrello-cli"), {"build-image", (projects / "Plant").string()});
    ASSERT_EQ(built.status, 0) << built.err;
    CliResult linted = user.run(bin("fabrello-cli"), {"lint", (projects / "Plant").string()});
    EXPECT_EQ(linted.status, 0) << linted.out << linted.err;
    EXPECT_NE(linted.out.find("0 error(s)"), std::string::npos) << linted.out;
    const std::string address = "127.0.29.1";
    // Without --program-dir, the hand-off file goes into the user's data folder. It must name the
    // installed MASTER folder and the configuration's bin folder.
    CliResult handed = user.run(bin("fabrello-cli"), {"handoff", (projects / "Plant").string(), "--ip", address,
                                                       "--option", "0"});
    ASSERT_EQ(handed.status, 0) << handed.err;
    const std::string handOff = Read_All(user.data() / "Ethernet_Update.xml");
    EXPECT_NE(handOff.find((data() / "MASTER").string()), std::string::npos) << handOff;
    EXPECT_NE(handOff.find((projects / "Plant/bin").string()), std::string::npos) << handOff;

    // The updater finds the hand-off file by the same rule and updates the
    // simulated converter, whose state goes to the user's folder too.
    {
        // The device runs through the same user prefix. The first element becomes the program and
        // the rest its arguments.
        std::vector<std::string> device = user.argv(bin("fabrello-device"), {"--address", address});
        ChildProcess dev(device[0], std::vector<std::string>(device.begin() + 1, device.end()));
        // The updater is started only after the device has reported "Listening on", or after a 20
        // s timeout.
        ASSERT_TRUE(dev.Wait_For_Output("Listening on", std::chrono::seconds(20))) << dev.Out() << dev.Err();
        // The updater takes no path; it finds the hand-off file in the user's data folder.
        CliResult updated = user.run(bin("Ethernet_Update"), {"--console"});
        EXPECT_EQ(updated.status, 0) << updated.out << updated.err;
        dev.Stop();
    }
    // The simulated device keeps what it received in the user's DEVICE folder. Each bank there
    // must equal the compiled one.
    for (int n = 1; n <= 3; ++n) {
        const std::string bank = "bank" + std::to_string(n) + ".bin";
        EXPECT_EQ(Read_All(user.data() / "DEVICE" / bank), Read_All(projects / "Plant/bin" / bank)) << bank;
    }
    EXPECT_EQ(Read_All(user.data() / "DEVICE/SimZRC.sim"), Read_All(data() / "MASTER/SimZRC.sim"));

    // Nothing written outside the user's folders.
    EXPECT_EQ(snapshot(s_prefix), installedBefore) << "the installation changed";
    // Only the two XDG folders, their parents and everything below them may appear in the home
    // folder.
    for (const auto& e : fs::recursive_directory_iterator(user.home)) {
        const fs::path rel = e.path().lexically_relative(user.home);
        const std::string r = rel.string();
        const bool allowed = r == ".config" || r == ".local" || r == ".local/share" || r.rfind(".config/Fabrello", 0) == 0
                             || r.rfind(".local/share/Fabrello", 0) == 0;
        EXPECT_TRUE(allowed) << "written outside the user's folders: " << r;
    }
    // Nothing may appear beside home and runtime in the user's scratch folder.
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(user.tmp.path()))
        top.insert(e.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"home", "runtime"}));
}
