// The result file of the last update: what the updater writes is what the
// configurator reads, and a file it cannot trust reads as no result.
#include "updater/UpdateResult.h"

#include "TestSupport.h"
#include "base/Error.h"

#include <gtest/gtest.h>

namespace fabrello::updater {
namespace {

using test::TempDir;

TEST(UpdateResult, WhatIsWrittenIsReadBack)
{
    const UpdateResultFile cases[] = {
        {UpdateEnd::Success, "2026-12-13 10:11:12", 53414, 3, ""},
        {UpdateEnd::Failed, "2026-12-13 10:12:00", 0, 0, "The device 127.0.0.9 does not answer (2 ports tried)", 4},
        {UpdateEnd::Stopped, "2026-12-13 10:13:00", 2048, 1, "The update was cancelled; <it> & \"that\""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        EXPECT_FALSE(Read_Update_Result(dir.path()));
        Write_Update_Result(dir.path(), c);
        const auto r = Read_Update_Result(dir.path());
        ASSERT_TRUE(r) << c.Reason;
        EXPECT_EQ(r->Outcome, c.Outcome);
        EXPECT_EQ(r->Time, c.Time);
        EXPECT_EQ(r->Bytes, c.Bytes);
        EXPECT_EQ(r->Repeats, c.Repeats);
        EXPECT_EQ(r->Reason, c.Reason);
        EXPECT_EQ(r->Exit_Status, c.Exit_Status);
    }
}

TEST(UpdateResult, AFileWithoutAUsableExitStatusSaysNone)
{
    // Files of earlier versions have no status; a damaged one counts as none too.
    for (const char* status : {"", "<Exit_Status>x</Exit_Status>", "<Exit_Status>-3</Exit_Status>",
                               "<Exit_Status>99999999999</Exit_Status>"}) {
        TempDir dir;
        test::Write_All(Update_Result_Path(dir.path()),
                        std::string("<Update_Result><Outcome>failed</Outcome><Reason>r</Reason>") + status +
                            "</Update_Result>");
        const auto r = Read_Update_Result(dir.path());
        ASSERT_TRUE(r) << status;
        EXPECT_EQ(r->Exit_Status, -1) << status;
        EXPECT_EQ(r->Reason, "r");
    }
}

TEST(UpdateResult, AFileThatCannotBeTrustedIsNoResult)
{
    const char* files[] = {
        "",
        "<Update_Result><Outcome>success",                   // cut short
        "<Other><Outcome>success</Outcome></Other>",          // another file
        "<Update_Result><Outcome>maybe</Outcome></Update_Result>", // an outcome we never write
        "<Update_Result></Update_Result>",
    };
    for (const char* text : files) {
        TempDir dir;
        test::Write_All(Update_Result_Path(dir.path()), text);
        EXPECT_FALSE(Read_Update_Result(dir.path())) << text;
    }
}

TEST(UpdateResult, WritingIntoAMissingFolderFailsWithTheFileNamed)
{
    TempDir dir;
    try {
        Write_Update_Result(dir.path() / "no-such-folder", {});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Update_Result.xml"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace fabrello::updater
