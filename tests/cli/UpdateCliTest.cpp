// fabrello-cli handoff and version-check, run as a script would run them.
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>

namespace fabrello::test {
namespace {

// Fixture for the handoff tests. Each test gets a new TempDir holding prog, the program folder
// where the hand-off file is written, and proj, the configuration folder whose bin files it lists.
// Members are initialised in declaration order, so tmp exists before the two paths are built from
// it.
struct HandoffCli : ::testing::Test {
    TempDir tmp;
    std::string prog = (tmp / "prog").string();
    std::string proj = (tmp / "proj").string();
    HandoffCli()
    {
        // Both folders must exist before a run. Without proj, handoff fails with "does not exist".
        // Without prog, the write fails with "Cannot write the file", as the ErrorsAndUsage cases
        // show.
        std::filesystem::create_directories(tmp / "prog");
        std::filesystem::create_directories(tmp / "proj");
    }
};

TEST_F(HandoffCli, WritesTheHandOffFileIntoTheProgramFolder)
{
    // With option 2 and read-back 0, the file lists three operations, one per bank file under
    // proj/bin, each with read-back 0.
    auto r = Run_Cli({"--program-dir", prog, "handoff", proj, "--ip", "127.0.0.1", "--option", "2",
                      "--read-back", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string bytes = Read_All(tmp / "prog/Ethernet_Update.xml");
    // rfind(..., 0) == 0 checks for a prefix. The file must begin exactly with the root and
    // Version elements, with no declaration or whitespace before them.
    EXPECT_EQ(bytes.rfind("<Ethernet_Update><Version>1000</Version>", 0), 0u) << bytes;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(bytes.c_str()));
    auto root = doc.child("Ethernet_Update");
    EXPECT_STREQ(root.child_value("IP_Address_Dev"), "127.0.0.1");
    std::vector<std::string> files, readBack, goToApp;
    for (auto op : root.child("Operations").children("Operation")) {
        files.push_back(op.child_value("Ope_FileName"));
        readBack.push_back(op.child_value("Ope_Read_Back"));
        goToApp.push_back(op.child_value("Ope_GoToApp_After"));
    }
    EXPECT_EQ(files, (std::vector<std::string>{proj + "/bin/bank1.bin", proj + "/bin/bank2.bin",
                                               proj + "/bin/bank3.bin"}));
    EXPECT_EQ(readBack, (std::vector<std::string>{"0", "0", "0"}));
    // Only the last of the three operations has Ope_GoToApp_After set to 1.
    EXPECT_EQ(goToApp, (std::vector<std::string>{"0", "0", "1"}));

    // Defaults: firmware and configuration, with read-back.
    r = Run_Cli({"--program-dir", prog, "handoff", proj, "--ip", "10.0.0.9"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(doc.load_file((tmp / "prog/Ethernet_Update.xml").c_str()));
    auto ops = doc.child("Ethernet_Update").child("Operations");
    // With no --option or --read-back, there are four operations. The first is SimZRC.sim from the
    // MASTER folder under the program folder, and it has read-back 1.
    EXPECT_EQ(std::distance(ops.children("Operation").begin(), ops.children("Operation").end()), 4);
    EXPECT_EQ(std::string(ops.first_child().child_value("Ope_FileName")), prog + "/MASTER/SimZRC.sim");
    EXPECT_STREQ(ops.first_child().child_value("Ope_Read_Back"), "1");
}

TEST_F(HandoffCli, ErrorsAndUsage)
{
    // Each case gives the expected exit status and a substring of stderr. Status 2 marks bad or
    // missing arguments. Status 1 marks failures found while running: a missing project folder or
    // an unwritable hand-off file.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--program-dir", prog, "handoff", proj}, 2, "--ip is required"},
        {{"--program-dir", prog, "handoff", proj, "--ip", "hello"}, 2, "\"hello\" is not an IPv4 address"},
        {{"--program-dir", prog, "handoff", proj, "--ip", "999.1.1.1"}, 2, "\"999.1.1.1\" is not an IPv4 address"},
        {{"--program-dir", prog, "handoff", proj, "--ip", "1.2.3"}, 2, "\"1.2.3\" is not an IPv4 address"},
        {{"--program-dir", prog, "handoff", proj, "--ip", "010.0.0.1"}, 2, "without leading zeros"},
        {{"--program-dir", prog, "handoff", proj, "--ip", "1.2.3.4", "--option", "3"}, 2, "--option"},
        {{"--program-dir", prog, "handoff", proj, "--ip", "1.2.3.4", "--read-back", "yes"}, 2, "--read-back"},
        {{"--program-dir", prog, "handoff", "--ip", "1.2.3.4"}, 2, "wrong number of arguments"},
        {{"--program-dir", prog, "handoff", proj + "/none", "--ip", "1.2.3.4"}, 1, "does not exist"},
        {{"--program-dir", prog + "/none", "handoff", proj, "--ip", "1.2.3.4"}, 1,
         "Cannot write the file " + prog + "/none/Ethernet_Update.xml"},
    };
    for (const auto& c : cases) {
        auto r = Run_Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // None of the failing runs, including those whose arguments parsed, leaves a hand-off file
    // behind in the program folder.
    EXPECT_FALSE(std::filesystem::exists(tmp / "prog/Ethernet_Update.xml"));
}

TEST(VersionCheckCli, PrintsNewerOrNotNewer)
{
    {
        // Against the version the CLI compares with, a served "VER. 1.002" counts as newer and
        // "VER. 1.001" does not.
        LocalHttpServer server(Http_Response(200, "VER. 1.002"));
        auto r = Run_Cli({"version-check", "--service", server.base()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "newer\n");
        // A check makes exactly one request to the service.
        EXPECT_EQ(server.requests().size(), 1u);
    }
    {
        LocalHttpServer server(Http_Response(200, "VER. 1.001"));
        // A base URL with a trailing slash gives the same kind of answer.
        auto r = Run_Cli({"version-check", "--service", server.base() + "/"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "not newer\n");
    }
    {
        // Without --service the environment variable names the service.
        LocalHttpServer server(Http_Response(200, "VER. 2.000"));
        ::setenv("FABRELLO_VERSION_SERVICE", server.base().c_str(), 1);
        // The variable is set only around this one run and removed right after, so the later
        // blocks still depend on --service alone.
        auto r = Run_Cli({"version-check"});
        ::unsetenv("FABRELLO_VERSION_SERVICE");
        EXPECT_EQ(r.out, "newer\n") << r.err;
        EXPECT_EQ(server.requests().size(), 1u);
    }
    {
        // A 404 reply is not an error: status 0 and "not newer", even though its body names a
        // higher version.
        LocalHttpServer server(Http_Response(404, "VER. 2.000"));
        auto r = Run_Cli({"version-check", "--service", server.base()});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "not newer\n");
    }
    // --service with no value after it is a usage error, status 2.
    EXPECT_EQ(Run_Cli({"version-check", "--service"}).status, 2);
}

} // namespace
} // namespace fabrello::test
