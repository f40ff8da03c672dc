// fabrello-cli check on EnOcean.xml: loaded as the access editor loads it; a
// load that stops part-way is reported with where it stopped.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using fabrello::test::CliResult;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Keeps only the stdout lines of the EnOcean.xml check, so lines from the command's other checks
// do not disturb the comparisons.
std::vector<std::string> enOceanLines(const CliResult& r)
{
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    std::string line;
    // A call to rfind with position 0 can only match at the very start, which makes it a prefix
    // test.
    while (std::getline(in, line))
        if (line.rfind("EnOcean.xml: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace

TEST(CheckEnOceanCli, PartialLoadIsReportedWithTheDeviceAndAttribute)
{
    CliResult r = Run_Cli({"check", (Fixtures_Dir() / "enocean" / "partial").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    // The report names the device and the missing attribute, and counts the devices read before
    // the stop.
    EXPECT_EQ(enOceanLines(r),
              std::vector<std::string>{"EnOcean.xml: Device 2 (element Device, Id \"0x02\"): the attribute PTM is "
                                       "missing. Reading stopped there; the 1 device before it was read."});

    TempDir dir;
    // A DevicesList that holds only a comment makes the first device position fail.
    Write_All(dir / "EnOcean.xml", "<EnOcean><DevicesList><!-- x --></DevicesList></EnOcean>");
    r = Run_Cli({"check", dir.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(enOceanLines(r),
              std::vector<std::string>{"EnOcean.xml: Device 1: a comment stands where a device element is expected. "
                                       "No device could be read."});
}

TEST(CheckEnOceanCli, CleanOrMissingFileReportsNothing)
{
    CliResult r = Run_Cli({"check", (Fixtures_Dir() / "enocean" / "rich").string()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(enOceanLines(r).empty()) << r.out;

    TempDir empty;
    r = Run_Cli({"check", empty.path().string()});
    // Only the absence of report lines is checked here; the exit status of an empty folder is not
    // asserted.
    EXPECT_TRUE(enOceanLines(r).empty()) << r.out;
}
