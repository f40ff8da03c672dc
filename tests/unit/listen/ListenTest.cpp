// Listening on the demo configuration: rows decoded as the converter decodes,
// what learning proposes for each kind of telegram, the bounded log, replay
// files saved from what was heard and played back in their own time.
#include "listen/Converter.h"
#include "listen/Learn.h"
#include "listen/Listener.h"
#include "listen/ReplayPlayer.h"
#include "listen/TelegramLog.h"

#include "base/Error.h"
#include "enocean/EnOceanFile.h"
#include "esp3/Erp1.h"
#include "esp3/ReplayFile.h"

#include <gtest/gtest.h>

namespace fabrello::listen {
namespace {

// The catalog is read from eep.xml once, on first use, into a heap object that is never deleted,
// so every test shares the same instance.
const enocean::TCatalog_EnOcean& catalog()
{
    static auto* c = [] {
        auto* cat = new enocean::TCatalog_EnOcean;
        cat->Read_Cat_EnOcean_XML(FABRELLO_SOURCE_DIR "/resources/CAT_EnOcean/eep.xml");
        return cat;
    }();
    return *c;
}

// The demo's devices: 0x0182B1C4 A5-02-05 (temperature at byte 10),
// 0xFEF1A2B3 F6-02-01, 0x05A1C3D7 A5-07-01.
enocean::TDevList demoDevices()
{
    enocean::TDevList d;
    // The load's Complete flag must be set; a partial load would shift the device indices the
    // tests rely on.
    EXPECT_TRUE(enocean::Load_Configuration(d, FABRELLO_SOURCE_DIR "/resources/PROJECTS/Demo/EnOcean.xml").Complete);
    return d;
}

// Builds ESP3 bytes for one radio telegram. In the first test, status 0x02 is read back as 2
// repeaters.
std::vector<uint8_t> frame(uint8_t rorg, std::vector<uint8_t> data, uint32_t sender, int dbm = -60, uint8_t status = 0)
{
    esp3::Erp1Parts p;
    p.Rorg = rorg;
    p.Data = std::move(data);
    p.Sender = sender;
    p.Status = status;
    p.Dbm = dbm;
    return esp3::Erp1_Frame(p);
}

// Feeds each frame whole at times 10, 20, … and collects every row the listener hands to the
// callback.
std::vector<TelegramRow> feedAll(Listener& l, const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<TelegramRow> rows;
    uint64_t t = 0;
    for (const auto& f : frames)
        l.Feed(f, t += 10, [&](TelegramRow&& r) { rows.push_back(std::move(r)); });
    return rows;
}

// 4BS teach-in with the EEP bit: FUNC, TYPE and manufacturer in DB3 ... DB1.
std::vector<uint8_t> teachIn4bs(uint8_t func, uint8_t type, uint16_t manufacturer)
{
    // Packs the 6-bit FUNC into DB3 bits 7..2. The 7-bit TYPE is split across DB3's low 2 bits and
    // DB2 bits 7..3, and the 11-bit manufacturer across DB2's low 3 bits and DB1. DB0 0x80 leaves
    // bit 3 clear. Example: (0x02, 0x05, 0x7FF) gives 08 2F FF 80.
    return {uint8_t(func << 2 | type >> 5), uint8_t((type & 0x1F) << 3 | manufacturer >> 8),
            uint8_t(manufacturer & 0xFF), 0x80};
}

TEST(Listen, DecodesTheConfigurationAsEditedWithNamesValuesAndPlaces)
{
    const auto devices = demoDevices();
    Listener l(Compile_Devices(devices, catalog()), catalog());
    // A5-02-05 data telegram: DB1 = 0x55 (raw 85 of the inverted 0 ... 40 °C scale), learn bit set.
    const auto rows = feedAll(l, {frame(0xA5, {0x00, 0x00, 0x55, 0x08}, 0x0182B1C4, -45, 0x02)});
    ASSERT_EQ(rows.size(), 1u);
    const TelegramRow& r = rows[0];
    EXPECT_EQ(r.What, runtime::Outcome::Decoded);
    EXPECT_TRUE(r.Known);
    EXPECT_EQ(r.Device, 0);
    EXPECT_EQ(r.Sender, 0x0182B1C4u);
    EXPECT_EQ(r.Dbm, -45);
    EXPECT_EQ(r.Repeaters, 2u);
    EXPECT_EQ(r.Eep, "A5-02-05");
    EXPECT_EQ(r.Cases, std::vector<int32_t>{0});
    ASSERT_EQ(r.Variables.size(), 1u);
    EXPECT_EQ(r.Variables[0].Name, "Temperature");
    EXPECT_EQ(r.Variables[0].Raw, 85u);
    EXPECT_TRUE(r.Variables[0].Has_Value);
    // 26.7 comes from the inverted scale: 40 − 85 × 40 / 255 ≈ 26.67.
    EXPECT_NEAR(r.Variables[0].Value, 26.7, 0.05);
    EXPECT_EQ(r.Variables[0].Position, 10u);
    EXPECT_EQ(r.Variables[0].Bits, 8u);
    EXPECT_EQ(r.Frame, frame(0xA5, {0x00, 0x00, 0x55, 0x08}, 0x0182B1C4, -45, 0x02));

    // A device added in the editor is decoded once the configuration is compiled again.
    auto more = demoDevices();
    // Drops the last demo device, 0x05A1C3D7, so its telegram is an unknown sender until
    // Set_Converter installs a compile of the full list.
    more.pop_back();
    Listener fewer(Compile_Devices(more, catalog()), catalog());
    const auto unknown = feedAll(fewer, {frame(0xA5, {0x00, 0x00, 0x00, 0x08}, 0x05A1C3D7)});
    EXPECT_EQ(unknown[0].What, runtime::Outcome::Unknown_Sender);
    fewer.Set_Converter(Compile_Devices(devices, catalog()));
    EXPECT_EQ(feedAll(fewer, {frame(0xA5, {0x00, 0x00, 0x00, 0x08}, 0x05A1C3D7)})[0].What, runtime::Outcome::Decoded);
}

TEST(Listen, ConfigurationThatDoesNotCompileIsRefusedWithTheBuildsMessage)
{
    auto devices = demoDevices();
    // An ID that is not a number makes compilation throw.
    devices[1]->FId = "switch";
    EXPECT_THROW(Compile_Devices(devices, catalog()), Error);
}

TEST(Listen, LearnProposesIdAndEepForEachKindOfTelegram)
{
    const auto devices = demoDevices();
    Listener l(Compile_Devices(devices, catalog()), catalog());
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        LearnAction action;
        std::string id;
        std::string eep;             // Teach_In
        std::string firstCandidate;  // Offer: one that must be among the candidates
    } cases[] = {
        {"4BS teach-in with EEP", frame(0xA5, teachIn4bs(0x02, 0x05, 0x7FF), 0x01020304), LearnAction::Teach_In,
         "0x01020304", "A5-02-05", ""},
        {"UTE teach-in", frame(0xD4, {0xA0, 0x01, 0x46, 0x00, 0x01, 0x01, 0xD2}, 0x0A0B0C0D), LearnAction::Teach_In,
         "0x0A0B0C0D", "D2-01-01", ""},
        {"RPS of an unknown switch", frame(0xF6, {0x30}, 0xFEEDBEEF, -60, 0x30), LearnAction::Offer, "0xFEEDBEEF", "",
         "F6-02-01"},
        {"1BS of an unknown contact", frame(0xD5, {0x09}, 0x00ABCDEF), LearnAction::Offer, "0x00ABCDEF", "",
         "D5-00-01"},
        {"1BS teach-in", frame(0xD5, {0x00}, 0x00ABCDEE), LearnAction::Offer, "0x00ABCDEE", "", "D5-00-01"},
        {"4BS teach-in without EEP", frame(0xA5, {0, 0, 0, 0}, 0x00ABCDED), LearnAction::Offer, "0x00ABCDED", "",
         "A5-02-05"},
        {"4BS data of an unknown sender", frame(0xA5, {0, 0, 0x55, 0x08}, 0x00ABCDEC), LearnAction::None, "", "", ""},
        {"known sensor, even its teach-in", frame(0xA5, teachIn4bs(0x02, 0x05, 1), 0x0182B1C4), LearnAction::Highlight,
         "", "", ""},
        {"known switch", frame(0xF6, {0x30}, 0xFEF1A2B3, -60, 0x30), LearnAction::Highlight, "", "", ""},
        {"not a radio telegram", esp3::Frame_Bytes(0x02, std::vector<uint8_t>{0x00}), LearnAction::None, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = feedAll(l, {c.frame});
        ASSERT_EQ(rows.size(), 1u);
        // Learning works from the decoded row plus the device list. Highlight must point at the
        // same index that Find_Device_Id returns.
        const LearnStep step = Learn_From(rows[0], devices);
        EXPECT_EQ(step.Action, c.action);
        EXPECT_EQ(step.Id, c.id);
        if (c.action == LearnAction::Teach_In) {
            ASSERT_TRUE(step.Eep);
            enocean::TRorFunTyp want;
            ASSERT_TRUE(Parse_Eep_Text(c.eep, want));
            EXPECT_EQ(step.Eep->FRorgNum, want.FRorgNum);
            EXPECT_EQ(step.Eep->FFuncNum, want.FFuncNum);
            EXPECT_EQ(step.Eep->FTypeNum, want.FTypeNum);
        }
        if (c.action == LearnAction::Offer) {
            EXPECT_NE(std::find(step.Candidates.begin(), step.Candidates.end(), c.firstCandidate), step.Candidates.end());
        }
        if (c.action == LearnAction::Highlight) {
            EXPECT_EQ(step.Device, Find_Device_Id(devices, rows[0].Sender));
        }
    }
    // An ID typed in decimal is the same device.
    auto decimal = demoDevices();
    // The ID is written in decimal, and lookup still compares the numeric value.
    decimal[2]->FId = std::to_string(0x05A1C3D7);
    EXPECT_EQ(Find_Device_Id(decimal, 0x05A1C3D7), 2);
    EXPECT_EQ(Find_Device_Id(decimal, 0x05A1C3D8), -1);
}

TEST(Listen, EepTextsParseOnlyWhenWhole)
{
    enocean::TRorFunTyp e;
    EXPECT_TRUE(Parse_Eep_Text("F6-02-01", e));
    EXPECT_EQ(e.FRorgNum, 0xF6);
    // Only three dash-separated hex pairs with nothing else are accepted.
    for (const char* bad : {"", "F6-02", "F6-02-01-", "F6--01", "G6-02-01", "F6 02 01"})
        EXPECT_FALSE(Parse_Eep_Text(bad, e)) << bad;
}

TEST(Listen, LogKeepsAFixedNumberOfRowsDroppingTheOldest)
{
    // Capacity 3: after five adds, rows 3 to 5 remain and the two oldest are counted as dropped.
    TelegramLog log(3);
    for (uint64_t t = 1; t <= 5; ++t) {
        TelegramRow r;
        r.Time_Ms = t;
        log.Add(std::move(r));
    }
    ASSERT_EQ(log.Size(), 3u);
    EXPECT_EQ(log.At(0).Time_Ms, 3u);
    EXPECT_EQ(log.At(2).Time_Ms, 5u);
    EXPECT_EQ(log.Dropped(), 2u);
    log.Clear();
    EXPECT_EQ(log.Size(), 0u);
    TelegramRow r;
    r.Time_Ms = 9;
    log.Add(std::move(r));
    EXPECT_EQ(log.At(0).Time_Ms, 9u);
}

TEST(Listen, SavedReplayPlaysBackToTheSameRowsInTheSameTime)
{
    const auto devices = demoDevices();
    Listener l(Compile_Devices(devices, catalog()), catalog());
    const std::vector<std::vector<uint8_t>> frames = {
        frame(0xA5, {0x00, 0x00, 0x55, 0x08}, 0x0182B1C4, -45),
        frame(0xF6, {0x30}, 0xFEF1A2B3, -70, 0x30),
        frame(0xA5, teachIn4bs(0x07, 0x01, 0x00B), 0x11223344),
    };
    std::vector<TelegramRow> heard;
    uint64_t t = 1000;
    for (const auto& f : frames) {
        // Split across reads, as a serial port delivers it.
        const std::span<const uint8_t> all(f);
        // The first 5 bytes arrive at t and the rest 250 ms later. The rows are heard at 1250,
        // 1500 and 1750, so the replay times become 0, 250 and 500.
        l.Feed(all.first(5), t, [&](TelegramRow&& r) { heard.push_back(std::move(r)); });
        l.Feed(all.subspan(5), t += 250, [&](TelegramRow&& r) { heard.push_back(std::move(r)); });
    }
    ASSERT_EQ(heard.size(), 3u);
    std::vector<const TelegramRow*> ptrs;
    for (const auto& r : heard)
        ptrs.push_back(&r);
    // The description's line break becomes a space in the "#" header. Each line starts with its
    // time relative to the first row, then the hex bytes, starting with 0x55.
    const std::string text = Replay_Text(ptrs, "heard on a line\nwith a break");
    EXPECT_EQ(text.rfind("# heard on a line with a break\n0ms 55 ", 0), 0u) << text;

    ReplayPlayer player(esp3::Read_Replay(text));
    EXPECT_EQ(player.Next_Due(), 0u);
    Listener back(Compile_Devices(devices, catalog()), catalog());
    std::vector<TelegramRow> replayed;
    auto take = [&](uint64_t at) {
        // Take_Due returns how many pieces it delivered up to the given time, capped by its second
        // argument. lineEnd lets the listener discard a frame that a line left incomplete.
        return player.Take_Due(at, 100, [&](std::span<const uint8_t> bytes, bool lineEnd) {
            back.Feed(bytes, at, [&](TelegramRow&& r) { replayed.push_back(std::move(r)); });
            if (lineEnd)
                back.End_Line();
        });
    };
    EXPECT_EQ(take(0), 1u);
    EXPECT_EQ(player.Next_Due(), 250u);
    EXPECT_EQ(take(249), 0u);
    EXPECT_EQ(take(10000), 2u);
    EXPECT_TRUE(player.Finished());
    ASSERT_EQ(replayed.size(), heard.size());
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(replayed[i].Frame, heard[i].Frame);
        EXPECT_EQ(replayed[i].Sender, heard[i].Sender);
        EXPECT_EQ(replayed[i].What, heard[i].What);
        EXPECT_EQ(replayed[i].Eep, heard[i].Eep);
        EXPECT_EQ(replayed[i].Dbm, heard[i].Dbm);
        ASSERT_EQ(replayed[i].Variables.size(), heard[i].Variables.size());
        for (size_t v = 0; v < heard[i].Variables.size(); ++v)
            EXPECT_EQ(replayed[i].Variables[v].Raw, heard[i].Variables[v].Raw);
    }
}

TEST(Listen, ReplayPlayerLimitsPiecesAndCutsFramesAtLineEnds)
{
    const auto devices = demoDevices();
    Listener l(Compile_Devices(devices, catalog()), catalog());
    const auto f = frame(0xF6, {0x30}, 0xFEF1A2B3);
    std::string text = "5ms " + esp3::Replay_Line(std::span(f).first(8)) + "\n";
    for (int i = 0; i < 5; ++i)
        text += esp3::Replay_Line(f) + "\n"; // no time: at once after the line before
    ReplayPlayer player(esp3::Read_Replay(text));
    std::vector<TelegramRow> rows;
    auto piece = [&](std::span<const uint8_t> bytes, bool lineEnd) {
        l.Feed(bytes, 5, [&](TelegramRow&& r) { rows.push_back(std::move(r)); });
        if (lineEnd)
            l.End_Line();
    };
    // Nothing is due before 5 ms. Then at most 4 pieces go per call, 4 and then 2, for the 6
    // lines.
    EXPECT_EQ(player.Take_Due(4, 10, piece), 0u);
    EXPECT_EQ(player.Take_Due(5, 4, piece), 4u);
    EXPECT_EQ(player.Take_Due(5, 4, piece), 2u);
    // The 8-byte first line is cut at its line end, giving no row and counting one cut frame, so
    // only the five whole frames decode.
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(l.Counters().Cut_Frames, 1u);

    // A binary capture is due at once, in pieces.
    std::string binary(ReplayPlayer::Binary_Piece + 10, '\x55');
    // A control byte marks the file as a binary capture. It is cut into Binary_Piece-sized pieces,
    // here 2, all due at time 0 and none ending a line.
    binary[1] = '\0'; // a control byte: the file is a capture
    ReplayPlayer raw(esp3::Read_Replay(binary));
    EXPECT_EQ(raw.Total(), 2u);
    EXPECT_EQ(raw.Take_Due(0, 10, [](std::span<const uint8_t>, bool lineEnd) { EXPECT_FALSE(lineEnd); }), 2u);
}

} // namespace
} // namespace fabrello::listen
