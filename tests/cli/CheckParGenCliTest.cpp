// fabrello-cli check on the communication parameters: ParGen.xml loaded as
// the parameter dialog loads it, and the texts its OK check would show.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fabrello::test::CliResult;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Read_All;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// The report lines of the ParGen check.
std::vector<std::string> parGenLines(const CliResult& r)
{
    // Same prefix filter as in the EnOcean test. Each reported error is one stdout line starting
    // with "ParGen.xml: ".
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("ParGen.xml: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

fs::path fixture(const char* name)
{
    return Fixtures_Dir() / "pargen" / name;
}

} // namespace

TEST(CheckParGenCli, FailingProjectShowsOnlyTheFirstError)
{
    // SubNet Mask 3 is 256 and the poll time is empty; the gateway octet "abc"
    // does not count because the gateway is off.
    CliResult r = Run_Cli({"check", fixture("failing").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    // Two values are wrong, but exactly one line is expected, so the check stops at its first
    // error.
    EXPECT_EQ(parGenLines(r),
              std::vector<std::string>{
                  "ParGen.xml: Error Ethernet!! SubNet Mask 3 must be between 0 and 255"});
}

TEST(CheckParGenCli, CleanProjectAndProjectWithoutTheFileReportNothing)
{
    CliResult r = Run_Cli({"check", fixture("clean").string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(parGenLines(r).empty()) << r.out;

    TempDir empty;
    r = Run_Cli({"check", empty.path().string()});
    // A project without ParGen.xml counts as passing, not as an error.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(parGenLines(r).empty()) << r.out;
}

TEST(CheckParGenCli, MalformedFileIsReportedAsTheGeneralError)
{
    CliResult r = Run_Cli({"check", fixture("malformed").string()});
    EXPECT_EQ(r.status, 1);
    auto lines = parGenLines(r);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    // Unreadable XML yields one general line instead of a per-field message.
    EXPECT_NE(lines[0].find("not valid XML"), std::string::npos) << lines[0];
}

TEST(CheckParGenCli, EveryRuleOfTheCheckIsReachable)
{
    // The clean project has the gateway and DNS switched on; break one value
    // at a time.
    struct Case {
        const char* element;
        const char* value;
        const char* text;
    };
    // Each row breaks one element of the clean file. "1.0", "12 " and "0x100" get the same range
    // message as 256, so any value that is not a plain whole decimal in range is rejected. The
    // poll time 10000001 is one above its limit of 10000000. The gateway row with "abc" fails here
    // because the clean file has the gateway on.
    const Case cases[] = {
        {"Ethernet_IP1", "256", "Error Ethernet!! IP Address 1 must be between 0 and 255"},
        {"Ethernet_IP2", "", "Error Ethernet!! IP Address 2 must be between 0 and 255"},
        {"Ethernet_IP3", "-1", "Error Ethernet!! IP Address 3 must be between 0 and 255"},
        {"Ethernet_IP4", "12 ", "Error Ethernet!! IP Address 4 must be between 0 and 255"},
        {"Ethernet_SM1", "x", "Error Ethernet!! SubNet Mask 1 must be between 0 and 255"},
        {"Ethernet_SM2", "$100", "Error Ethernet!! SubNet Mask 2 must be between 0 and 255"},
        {"Ethernet_SM3", "1.0", "Error Ethernet!! SubNet Mask 3 must be between 0 and 255"},
        {"Ethernet_SM4", "999", "Error Ethernet!! SubNet Mask 4 must be between 0 and 255"},
        {"Ethernet_GAT1", "abc", "Error Ethernet!! GATEWAY IP 1 must be between 0 and 255"},
        {"Ethernet_GAT2", "256", "Error Ethernet!! GATEWAY IP 2 must be between 0 and 255"},
        {"Ethernet_GAT3", "", "Error Ethernet!! GATEWAY IP 3 must be between 0 and 255"},
        {"Ethernet_GAT4", "-5", "Error Ethernet!! GATEWAY IP 4 must be between 0 and 255"},
        {"Ethernet_DNS1", "256", "Error Ethernet!! DNS 1 must be between 0 and 255"},
        {"Ethernet_DNS2", "", "Error Ethernet!! DNS 2 must be between 0 and 255"},
        {"Ethernet_DNS3", "0x100", "Error Ethernet!! DNS 3 must be between 0 and 255"},
        {"Ethernet_DNS4", "four", "Error Ethernet!! DNS 4 must be between 0 and 255"},
        {"NTP_Poll_Time", "10000001",
         "Error NTP!! Poll Time must be between 0 and 10000000 seconds"},
    };
    const std::string clean = Read_All(fixture("clean") / "ParGen.xml");
    for (const auto& c : cases) {
        const std::string e = c.element;
        const std::string open = "<" + e + ">", close = "</" + e + ">";
        std::string bytes = clean;
        // The element's content is replaced: with start at '<' and open "<NTP_Poll_Time>" (15
        // chars), content begins at start + 15 and is end - start - 15 chars long.
        const size_t start = bytes.find(open);
        // A missing open tag carries npos into end, so the replacement is skipped rather than
        // searching from npos.
        const size_t end = start == std::string::npos ? start : bytes.find(close, start);
        if (end != std::string::npos)
            bytes.replace(start + open.size(), end - start - open.size(), c.value);
        // Catches a missing element, or a new value equal to the old one, which would otherwise
        // pass silently.
        ASSERT_NE(bytes, clean) << e;
        // Each case gets a fresh folder, so every run sees only its one broken value.
        TempDir project;
        Write_All(project / "ParGen.xml", bytes);
        CliResult r = Run_Cli({"check", project.path().string()});
        EXPECT_EQ(r.status, 1) << e;
        // Exactly one line per case proves that each rule can fire on its own, with the rest of
        // the clean file passing.
        EXPECT_EQ(parGenLines(r), std::vector<std::string>{"ParGen.xml: " + std::string(c.text)})
            << e;
    }
}
