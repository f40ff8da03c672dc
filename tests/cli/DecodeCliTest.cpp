// fabrello-cli decode on the shipped demo configuration: telegrams given as
// arguments, in replay files and on standard input; the JSON contract.
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <nlohmann/json.hpp>

using fabrello::test::CliResult;
using fabrello::test::Run_Cli;
using fabrello::test::Stage_Dir;
using fabrello::test::TempDir;
using fabrello::test::Write_All;
using Json = nlohmann::json;

namespace {

// Folder of the staged demo project, used read-only by every test here.
std::string demo() { return (Stage_Dir() / "PROJECTS" / "Demo").string(); }

// Telegrams of the demo's devices (frames with their CRCs, as a gateway sends them).
const char* kTemperature = "55000A0701EBA5000055080182B1C400 01FFFFFFFF2D0017"; // 0x0182B1C4, raw 85
const char* kRocker = "55000707017AF650FEF1A2B33001FFFFFFFF3A00D6";            // 0xFEF1A2B3, status 0x30
const char* kTeachIn = "55000A0701EBA508280B8001A2B3C40001FFFFFFFF4000E6";   // 4BS teach-in, A5-02-05

// Runs decode on the demo with the given arguments plus --json. The exit-status check does not
// stop the test. Json::parse throws when the output is not JSON, and gtest reports that as a
// failure of the calling test.
Json decode(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"decode", demo()};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--json");
    CliResult r = Run_Cli(all);
    EXPECT_EQ(r.status, 0) << r.err;
    return Json::parse(r.out);
}

} // namespace

// The raw byte 85 at position 10 must decode to 26.7 with the unit °C. The "array" lists each
// written position with its byte, here the single byte 85 at 10. A known sender has a null
// "announced" field and no candidates.
TEST(DecodeCli, TemperatureTelegramOfTheDemo)
{
    Json j = decode({kTemperature});
    ASSERT_EQ(j["telegrams"].size(), 1u);
    const Json& t = j["telegrams"][0];
    EXPECT_EQ(t["sender"], "0x0182B1C4");
    EXPECT_EQ(t["rorg"], "0xA5");
    EXPECT_EQ(t["status"], "0x00");
    EXPECT_EQ(t["dbm"], -45);
    EXPECT_EQ(t["known"], true);
    EXPECT_EQ(t["teach_in"], false);
    EXPECT_TRUE(t["announced"].is_null());
    EXPECT_EQ(t["eep"], "A5-02-05");
    EXPECT_EQ(t["cases"], Json::array({0}));
    ASSERT_EQ(t["variables"].size(), 1u);
    const Json& v = t["variables"][0];
    EXPECT_EQ(v["name"], "Temperature");
    EXPECT_EQ(v["raw"], 85);
    EXPECT_DOUBLE_EQ(v["value"].get<double>(), 26.7);
    EXPECT_EQ(v["unit"], "\u00b0C");
    EXPECT_TRUE(v["text"].is_null());
    EXPECT_EQ(v["position"], 10);
    EXPECT_EQ(v["bitStart"], 0);
    EXPECT_EQ(v["bits"], 8);
    EXPECT_TRUE(t["candidates"].empty());
    EXPECT_EQ(j["array"], Json::parse(R"([{"position":10,"byte":85}])"));
    EXPECT_EQ(j["counters"]["decoded"], 1);
}

// Both rocker variables are enumerations. They carry a text and a null value, and they write their
// raw values to positions 20 and 21.
TEST(DecodeCli, RockerCaseAndEnumerationTexts)
{
    Json j = decode({kRocker});
    const Json& t = j["telegrams"][0];
    EXPECT_EQ(t["eep"], "F6-02-01");
    EXPECT_EQ(t["cases"], Json::array({0}));
    ASSERT_EQ(t["variables"].size(), 2u);
    EXPECT_EQ(t["variables"][0]["raw"], 2);
    EXPECT_EQ(t["variables"][0]["text"], "Button BI (switch light on, dim light down, move blind closed)");
    EXPECT_TRUE(t["variables"][0]["value"].is_null());
    EXPECT_EQ(t["variables"][1]["text"], "pressed");
    EXPECT_EQ(j["array"], Json::parse(R"([{"position":20,"byte":2},{"position":21,"byte":1}])"));
}

// A teach-in from a sender the project does not list reports the announced EEP and manufacturer.
// That EEP heads the candidate list. Nothing is decoded into variables or written to the array.
TEST(DecodeCli, TeachInOfAnUnknownSenderListsTheAnnouncedEepFirst)
{
    Json j = decode({kTeachIn});
    const Json& t = j["telegrams"][0];
    EXPECT_EQ(t["known"], false);
    EXPECT_EQ(t["teach_in"], true);
    EXPECT_EQ(t["announced"]["eep"], "A5-02-05");
    EXPECT_EQ(t["announced"]["manufacturer"], "0x00B");
    ASSERT_FALSE(t["candidates"].empty());
    EXPECT_EQ(t["candidates"][0], "A5-02-05");
    EXPECT_TRUE(t["variables"].empty());
    EXPECT_TRUE(j["array"].empty());
    EXPECT_EQ(j["counters"]["teach_in"], 1);
}

// Every frame of the replay file gets an entry, including dropped, foreign and cut-short ones,
// each with its reason or packet type, and the run still exits 0. The "line" of the first telegram
// is 2 because the comment line is counted.
TEST(DecodeCli, ReplayFileWithDamagedAndForeignFrames)
{
    TempDir tmp;
    Write_All(tmp / "office.replay",
              std::string("# the demo's sensors\n") + "0ms " + kTemperature + "\n"
                  + "1500ms 55 00 0A 07 01 EB A5 00 00 55 08 01 82 B1 C4 00 01 FF FF FF FF 2D 00 28\n" // bad data CRC
                  + "1600ms 55 00 01 00 02 65 00 00\n"                                                   // RESPONSE
                  + "2000ms " + kRocker + "\n" + "2100ms 55 00 0A\n");                                   // cut short
    CliResult r = Run_Cli({"decode", demo(), "--replay", (tmp / "office.replay").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = Json::parse(r.out);
    ASSERT_EQ(j["telegrams"].size(), 5u);
    EXPECT_EQ(j["telegrams"][0]["line"], 2);
    EXPECT_EQ(j["telegrams"][1]["reason"], "the data CRC is wrong: frame dropped");
    EXPECT_EQ(j["telegrams"][2]["packet"], "RESPONSE");
    EXPECT_EQ(j["telegrams"][3]["eep"], "F6-02-01");
    EXPECT_EQ(j["telegrams"][4]["reason"], "the line ends inside a frame");
    EXPECT_EQ(j["counters"]["data_crc_errors"], 1);
    EXPECT_EQ(j["counters"]["other_packets"], 1);
    EXPECT_EQ(j["counters"]["truncated_frames"], 1);

    // The same bytes on standard input, and as a binary capture.
    std::string binary;
    // Turns the two hex telegrams into raw bytes: spaces are removed, then each pair of digits is
    // parsed as base 16. The i + 1 < h.size() bound skips an unpaired last digit.
    for (const char* hex : {kTemperature, kRocker}) {
        std::string h;
        for (const char* p = hex; *p; ++p)
            if (*p != ' ')
                h += *p;
        for (size_t i = 0; i + 1 < h.size(); i += 2)
            binary += char(std::stoi(h.substr(i, 2), nullptr, 16));
    }
    // Puts one extra byte in front of the two frames. The test expects it counted as one junk
    // byte, with both frames still decoded.
    Write_All(tmp / "capture.bin", "\x13" + binary.substr(0, 9) + binary.substr(9));
    r = Run_Cli({"decode", demo(), "--replay", (tmp / "capture.bin").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    j = Json::parse(r.out);
    EXPECT_EQ(j["telegrams"].size(), 2u);
    EXPECT_EQ(j["counters"]["junk_bytes"], 1);
}

TEST(DecodeCli, UnknownSenderGetsTheEepsThatFit)
{
    // A 4BS data telegram of a sender the demo does not know, split over two arguments.
    Json j = decode({"55000A0701EBA50000550801020304", "0001FFFFFFFF2D0079"});
    ASSERT_EQ(j["telegrams"].size(), 1u);
    const Json& t = j["telegrams"][0];
    EXPECT_EQ(t["known"], false);
    EXPECT_EQ(t["reason"], "unknown sender");
    EXPECT_TRUE(t["eep"].is_null());
    const std::vector<std::string> candidates = t["candidates"];
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), "A5-02-05"), candidates.end());
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), "A5-07-01"), candidates.end());
    // Every candidate for this 4BS frame must be an A5 profile.
    for (const auto& c : candidates)
        EXPECT_EQ(c.substr(0, 3), "A5-");
    EXPECT_EQ(j["counters"]["unknown_sender"], 1);

    // Argument errors give exit status 2: non-hex input, no telegram at all, or telegrams given
    // together with --replay.
    CliResult r = Run_Cli({"decode", demo(), "zz"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("'zz' is not hexadecimal bytes"), std::string::npos) << r.err;
    r = Run_Cli({"decode", demo()});
    EXPECT_EQ(r.status, 2);
    r = Run_Cli({"decode", demo(), "55", "--replay", "x.replay"});
    EXPECT_EQ(r.status, 2);
}

// Decoding against a bank folder built from the demo gives the same raw value and array as the
// project folder, but only the RORG as "eep" and no variable name.
TEST(DecodeCli, BankFolderDecodesWithoutNames)
{
    TempDir tmp;
    std::filesystem::copy(Stage_Dir() / "PROJECTS" / "Demo", tmp / "Demo", std::filesystem::copy_options::recursive);
    CliResult r = Run_Cli({"build-image", (tmp / "Demo").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run_Cli({"decode", (tmp / "Demo" / "bin").string(), kTemperature, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    Json j = Json::parse(r.out);
    const Json& t = j["telegrams"][0];
    EXPECT_EQ(t["eep"], "A5");
    EXPECT_TRUE(t["variables"][0]["name"].is_null());
    EXPECT_EQ(t["variables"][0]["raw"], 85);
    EXPECT_EQ(j["array"], Json::parse(R"([{"position":10,"byte":85}])"));
}
