/*
 * Tests the Runtime decoder end to end: Banks_Of serialises a device table into banks, a Runtime
 * is built from them, and Feed_Telegram passes each telegram in as an ESP3 frame. Each
 * DecodeReport is checked for its outcome and each variable's raw value and status, then for the
 * data array's bytes, stamps and counters. A variable entry gives its bit count, its bit offset in
 * the telegram data, its array byte and its starting bit in that byte.
 */
#include "RuntimeTestSupport.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fabrello;
using namespace fabrello::runtime;
using fabrello::test::Banks_Of;
using fabrello::test::Case_Of;
using fabrello::test::Device_Of;
using fabrello::test::Feed_Telegram;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint32_t kTemp = 0x0181B744;   // 4BS temperature
constexpr uint32_t kRocker = 0xFEF1A2B3; // RPS rocker
constexpr uint32_t kSwitch = 0x05A1C3D7; // VLD switch with measurement
constexpr uint32_t kContact = 0x00000010; // 1BS contact
constexpr uint32_t kSecure = 0x00000020;
constexpr uint32_t kEdge = 0x00000030;   // a variable at the end of the array

// kTemp's 10-bit variable crosses data bytes 1 and 2 and array bytes 200 and 201. The RPS cases
// have selector size 0 and are picked by the status byte, 0x30 or 0x20; the VLD cases are picked
// by bits 4 to 7 of data byte 0.
image::EnOceanDeviceTable configuration()
{
    return {
        Device_Of(kTemp, 0, {{0xA5, {Case_Of(0, 0, 0, {
                                                         {8, 16, 100, 0},  // temperature byte
                                                         {10, 14, 200, 5}, // 10 bits from bit 5
                                                         {1, 28, 202, 7},  // LRN bit
                                                     })}}}),
        Device_Of(kRocker, 0, {{0xF6, {Case_Of(0, 0, 0x30, {{3, 0, 20, 0}, {1, 3, 21, 0}}),
                                        Case_Of(0, 0, 0x20, {{3, 0, 22, 0}})}}}),
        Device_Of(kSwitch, 0, {{0xD2, {Case_Of(4, 4, 4, {{7, 17, 30, 0}}),      // status response: output value
                                       Case_Of(4, 4, 7, {{32, 16, 40, 0}})}}}), // measurement: 4-byte value
        Device_Of(kContact, 0, {{0xD5, {Case_Of(0, 0, 0, {{1, 7, 50, 3}})}}}),
        Device_Of(kSecure, 1, {{0xA5, {Case_Of(0, 0, 0, {{8, 16, 60, 0}})}}}),
        Device_Of(kEdge, 0, {{0xA5, {Case_Of(0, 0, 0, {{8, 16, 1439, 4}, {8, 0, 1439, 0}})}}}),
    };
}

struct Expect {
    const char* name;
    uint8_t rorg;
    Bytes data;
    uint32_t sender;
    uint8_t status;
    Outcome outcome;
    std::vector<uint64_t> raws;          // of the variables reported, in order
    std::vector<VarStatus> statuses;     // empty: all written
    std::vector<std::pair<size_t, uint8_t>> bytes; // array bytes afterwards
};

} // namespace

// Worked 4BS case {00 02 55 08}: bits 14 to 23 are 10 from 0x02 followed by 0x55, giving raw
// 0x255. Stored from bit 5 of byte 200, its low bits 101 make 0xA0, and 0x255 >> 3 = 0x4A fills
// byte 201. Bit 28, the 0x08 of byte 3, is the learn bit, and when set the telegram is data. VLD
// command 7 takes bytes 2 to 5, 0x000186A0 = 100000. A telegram too short for a variable still
// decodes, marking that variable Too_Short with raw 0.
TEST(Runtime, DecodesTelegramsAsTheBanksSay) {
    const Expect cases[] = {
        {"4BS temperature, 10-bit value from bit 5", 0xA5, {0x00, 0x02, 0x55, 0x08}, kTemp, 0, Outcome::Decoded,
         {0x55, 0x255, 1}, {}, {{100, 0x55}, {200, 0xA0}, {201, 0x4A}, {202, 0x80}}},
        {"RPS rocker, T21 and NU set: first case", 0xF6, {0x50}, kRocker, 0x30, Outcome::Decoded,
         {2, 1}, {}, {{20, 2}, {21, 1}}},
        {"RPS with repeater count still picks by T21/NU", 0xF6, {0x70}, kRocker, 0x3F, Outcome::Decoded,
         {3, 1}, {}, {{20, 3}, {21, 1}}},
        {"RPS NU clear: second case", 0xF6, {0x60}, kRocker, 0x20, Outcome::Decoded, {3}, {}, {{22, 3}}},
        {"RPS T21 clear: no case", 0xF6, {0x50}, kRocker, 0x10, Outcome::No_Case, {}, {}, {}},
        {"VLD command 4", 0xD2, {0x04, 0x60, 0xE4}, kSwitch, 0, Outcome::Decoded, {0x64}, {}, {{30, 0x64}}},
        {"VLD command 7, 32-bit value little-endian in the array", 0xD2, {0x07, 0x63, 0x00, 0x01, 0x86, 0xA0},
         kSwitch, 0, Outcome::Decoded, {100000}, {}, {{40, 0xA0}, {41, 0x86}, {42, 0x01}, {43, 0x00}}},
        {"VLD command 7 cut short", 0xD2, {0x07, 0x63, 0x00}, kSwitch, 0, Outcome::Decoded, {0},
         {VarStatus::Too_Short}, {}},
        {"VLD command without a case", 0xD2, {0x01, 0x00, 0x00}, kSwitch, 0, Outcome::No_Case, {}, {}, {}},
        {"1BS contact closed, into bit 3", 0xD5, {0x09}, kContact, 0, Outcome::Decoded, {1}, {}, {{50, 0x08}}},
        {"4BS teach-in with EEP", 0xA5, {0x08, 0x28, 0x0B, 0x80}, kTemp, 0, Outcome::Teach_In, {}, {}, {}},
        {"4BS teach-in without EEP", 0xA5, {0x00, 0x00, 0x00, 0x00}, kTemp, 0, Outcome::Teach_In, {}, {}, {}},
        {"1BS teach-in", 0xD5, {0x00}, kContact, 0, Outcome::Teach_In, {}, {}, {}},
        {"UTE teach-in", 0xD4, {0xA0, 0xFF, 0x46, 0x00, 0x01, 0x01, 0xD2}, kSwitch, 0, Outcome::Teach_In, {}, {}, {}},
        {"unknown sender", 0xA5, {0, 0, 0x55, 0x08}, 0x12345678, 0, Outcome::Unknown_Sender, {}, {}, {}},
        {"unknown RORG of a known device", 0xF6, {0x50}, kTemp, 0x30, Outcome::Unknown_Rorg, {}, {}, {}},
        {"secure device", 0xA5, {0, 0, 0x55, 0x08}, kSecure, 0, Outcome::Secure, {}, {}, {}},
        {"past the array's end", 0xA5, {0x11, 0, 0x22, 0x08}, kEdge, 0, Outcome::Decoded, {0x22, 0x11},
         {VarStatus::Past_End, VarStatus::Written}, {{1439, 0x11}}},
        {"4BS data too short", 0xA5, {0x00, 0x02}, kTemp, 0, Outcome::Decoded, {0, 0, 0},
         {VarStatus::Too_Short, VarStatus::Too_Short, VarStatus::Too_Short}, {}},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Runtime per case keeps earlier array bytes and counters out, so Telegrams is 1
        // each time.
        Runtime rt(Banks_Of(configuration()));
        const DecodeReport& r = Feed_Telegram(rt, c.rorg, c.data, c.sender, c.status);
        EXPECT_EQ(r.What, c.outcome) << Outcome_Text(r.What);
        ASSERT_EQ(r.Variables.size(), c.raws.size());
        for (size_t i = 0; i < c.raws.size(); ++i) {
            EXPECT_EQ(r.Variables[i].Raw, c.raws[i]) << i;
            EXPECT_EQ(r.Variables[i].Status, c.statuses.empty() ? VarStatus::Written : c.statuses[i]) << i;
        }
        // In the past-end case byte 1439 holds 0x11 alone: the variable that would spill from bit
        // 4 past the array's last byte wrote none of its bits.
        for (auto [pos, value] : c.bytes)
            EXPECT_EQ(rt.Array().At(pos), value) << "byte " << pos;
        EXPECT_EQ(rt.Counters().Telegrams, 1u);
    }
}

TEST(Runtime, KeepsTheOtherBitsOfSharedBytes) {
    Runtime rt(Banks_Of(configuration()));
    rt.Array().Write_Bytes(200, Bytes{0x1F, 0x00, 0x7F});
    Feed_Telegram(rt, 0xA5, {0x00, 0x00, 0x00, 0x08}, kTemp);
    EXPECT_EQ(rt.Array().At(202), 0xFF); // the LRN bit lands in bit 7, bits 0-6 stay
    EXPECT_EQ(rt.Array().At(200), 0x1F); // the 10-bit value (0) fills bits 5-7 only
}

// One telegram's writes carry one stamp: the bytes it changes take it, the
// bytes it rewrites with their own value keep theirs, and the array's last
// change is that stamp (a one-byte and a wider value of one device here).
TEST(Runtime, ATelegramStampsTheBytesItChangesOnce) {
    // The variables are 4 bits to bit 2 of byte 10, 12 bits from telegram bit 4 to bit 4 of byte
    // 20, and data byte 2 to byte 30. The telegram {12 34 56} gives 0x234, shifted four bits into
    // bytes 20 and 21 as 0x40 and 0x23.
    Runtime rt(Banks_Of({Device_Of(0x0A0B0C0D, 0,
                                   {{0xD2, {Case_Of(0, 0, 0, {{4, 0, 10, 2}, {12, 4, 20, 4}, {8, 16, 30, 0}})}}})}));
    const DataArray& a = rt.Array();
    Feed_Telegram(rt, 0xD2, {0x12, 0x34, 0x56}, 0x0A0B0C0D);
    // Now() read right after a feed is the stamp that telegram gave each byte it changed.
    const uint64_t first = a.Now();
    for (size_t i : {10, 20, 21, 30})
        EXPECT_EQ(a.Stamp(i), first) << "byte " << i;
    EXPECT_EQ(a.Last_Change(), first);

    // Only the first value changes, and of the second (0x234 to 0x244 from
    // bit 4 of byte 20) only byte 21.
    const auto& r = Feed_Telegram(rt, 0xD2, {0x22, 0x44, 0x56}, 0x0A0B0C0D);
    const uint64_t second = a.Now();
    EXPECT_GT(second, first);
    EXPECT_EQ(a.Stamp(10), second);
    EXPECT_EQ(a.Stamp(20), first);
    EXPECT_EQ(a.Stamp(21), second);
    EXPECT_EQ(a.Stamp(30), first);
    EXPECT_EQ(a.Last_Change(), second);
    // Changed is per variable, so the 12-bit one counts even though only byte 21 differs.
    // Changed_Since covers bytes first to end - 1 and holds only for stamps later than the one
    // given.
    ASSERT_EQ(r.Variables.size(), 3u);
    EXPECT_TRUE(r.Variables[0].Write.changed);
    EXPECT_TRUE(r.Variables[1].Write.changed);
    EXPECT_FALSE(r.Variables[2].Write.changed);
    EXPECT_TRUE(a.Changed_Since(10, 11, first));
    EXPECT_FALSE(a.Changed_Since(30, 31, first));

    // Nothing changes: no byte and not the array's last change take the new stamp.
    Feed_Telegram(rt, 0xD2, {0x22, 0x44, 0x56}, 0x0A0B0C0D);
    EXPECT_EQ(a.Last_Change(), second);
    EXPECT_FALSE(a.Changed_Since(0, kDataArrayBytes, second));
}

// The sender 0x7777 is not in the table, yet the teach-in fields are filled, and one Runtime
// serves all cases, so each report's Teach must be cleared when no teach-in is found. For 4BS {08
// 28 0B 80}, FUNC is the top six bits of byte 0 (2), TYPE the next seven (5), the manufacturer the
// next eleven (0x00B), and 0x80 in byte 3 marks an EEP.
TEST(Runtime, ReportsWhatTeachInTelegramsAnnounce) {
    Runtime rt(Banks_Of(configuration()));
    struct Case {
        uint8_t rorg;
        Bytes data;
        TeachInKind kind;
        bool hasEep;
        uint8_t r, f, t;
        uint16_t manufacturer;
    };
    const Case cases[] = {
        {0xA5, {0x08, 0x28, 0x0B, 0x80}, TeachInKind::Four_BS, true, 0xA5, 0x02, 0x05, 0x00B},
        {0xA5, {0x1C, 0x0F, 0xFF, 0x80}, TeachInKind::Four_BS, true, 0xA5, 0x07, 0x01, 0x7FF},
        {0xA5, {0x00, 0x00, 0x00, 0x00}, TeachInKind::Four_BS, false, 0, 0, 0, 0},
        {0xD5, {0x00}, TeachInKind::One_BS, false, 0, 0, 0, 0},
        {0xD4, {0xA0, 0xFF, 0x46, 0x00, 0x01, 0x01, 0xD2}, TeachInKind::Ute, true, 0xD2, 0x01, 0x01, 0x046},
        {0xA5, {0x08, 0x28, 0x0B, 0x88}, TeachInKind::None, false, 0, 0, 0, 0}, // learn bit 1: data
        {0xD5, {0x08}, TeachInKind::None, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const DecodeReport& r = Feed_Telegram(rt, c.rorg, c.data, 0x7777);
        EXPECT_EQ(r.Teach.Kind, c.kind);
        EXPECT_EQ(r.Teach.Has_Eep, c.hasEep);
        EXPECT_EQ(r.Teach.Rorg, c.r);
        EXPECT_EQ(r.Teach.Func, c.f);
        EXPECT_EQ(r.Teach.Type, c.t);
        EXPECT_EQ(r.Teach.Manufacturer, c.manufacturer);
    }
}

// Decoded counts the kTemp, kEdge and one-byte VLD telegrams, whose cases were found even where
// their variables failed. The zeroed byte 3 makes a teach-in, and the 1BS sent to kTemp is an
// unknown RORG. Variables_Written is 3 + 1, since kEdge's other variable is Past_End and the VLD
// value is Too_Short. The response packet is counted apart from Telegrams.
TEST(Runtime, CountsEveryOutcome) {
    Runtime rt(Banks_Of(configuration()));
    Feed_Telegram(rt, 0xA5, {0, 0, 0x55, 0x08}, kTemp);
    Feed_Telegram(rt, 0xA5, {0, 0, 0x55, 0x08}, 0x999);
    Feed_Telegram(rt, 0xA5, {0, 0, 0x55, 0x08}, kSecure);
    Feed_Telegram(rt, 0xA5, {0, 0, 0x55, 0x00}, kTemp);
    Feed_Telegram(rt, 0xD5, {0x09}, kTemp);
    Feed_Telegram(rt, 0xA5, {0x11, 0, 0x22, 0x08}, kEdge);
    Feed_Telegram(rt, 0xD2, {0x07}, kSwitch);
    esp3::FrameReader reader;
    const Bytes response = esp3::Frame_Bytes(0x02, Bytes{0x00});
    size_t taken;
    reader.Read(response, taken);
    const DecodeReport& other = rt.Feed(reader.Current());
    EXPECT_EQ(other.What, Outcome::Not_Erp1);
    const auto& n = rt.Counters();
    EXPECT_EQ(n.Telegrams, 7u);
    EXPECT_EQ(n.Other_Packets, 1u);
    EXPECT_EQ(n.Decoded, 3u);
    EXPECT_EQ(n.Unknown_Sender, 1u);
    EXPECT_EQ(n.Secure, 1u);
    EXPECT_EQ(n.Teach_In, 1u);
    EXPECT_EQ(n.Unknown_Rorg, 1u);
    EXPECT_EQ(n.Past_End, 1u);
    EXPECT_EQ(n.Too_Short, 1u);
    EXPECT_EQ(n.Variables_Written, 4u);
}

// With kTemp listed twice, Find_Device gives the first index and only that entry's variables are
// written, so byte 500 stays unwritten.
TEST(Runtime, FirstDeviceOfARepeatedIdWins) {
    auto devices = configuration();
    devices.push_back(Device_Of(kTemp, 0, {{0xA5, {Case_Of(0, 0, 0, {{8, 16, 500, 0}})}}}));
    Runtime rt(Banks_Of(devices));
    EXPECT_EQ(rt.Find_Device(kTemp), 0);
    Feed_Telegram(rt, 0xA5, {0, 0, 0x55, 0x08}, kTemp);
    EXPECT_EQ(rt.Array().At(100), 0x55);
    EXPECT_FALSE(rt.Array().Written(500));
}

// Fields of every size at offsets inside and across the first eight data
// bytes and beyond them, in telegrams of 1 to 12 data bytes, against a model
// that reads and writes one bit at a time. Each field has its own bytes in
// the array, the last ones ending at its final byte.
TEST(Runtime, ReadsAndWritesEveryFieldAsTheBitRulesSay) {
    struct Field {
        uint32_t offset, size, position, bitStart;
    };
    std::vector<Field> fields;
    // The 70 fields, 7 sizes by 10 offsets, get 10 array bytes each, room for 64 bits starting at
    // bit 7, so they never share bytes; (offset + size) % 8 varies the start bit from field to
    // field.
    uint32_t position = 0;
    for (uint32_t size : {1u, 3u, 8u, 13u, 32u, 57u, 64u})
        for (uint32_t offset : {0u, 1u, 7u, 8u, 13u, 31u, 56u, 63u, 64u, 70u}) {
            fields.push_back({offset, size, position, (offset + size) % 8});
            position += 10;
        }
    // The last two fields overlap in bytes 1438 and 1439; the model applies fields in table order,
    // so the later field's bits must win.
    fields.push_back({4, 12, 1430, 3}); // ends in byte 1432: the last bytes of the array
    fields.push_back({0, 64, 1432, 0}); // exactly the last eight bytes
    fields.push_back({2, 9, 1438, 7});  // into byte 1439
    std::vector<image::TEnOcean_Var_Info> vars;
    for (const Field& f : fields)
        vars.push_back({f.size, f.offset, f.position, f.bitStart});
    const uint32_t kDevice = 0x0A0B0C0D;
    Runtime rt(Banks_Of({Device_Of(kDevice, 0, {{0xD2, {Case_Of(0, 0, 0, vars)}}})}));

    // The model persists across telegrams like the array does, so bytes of a field skipped as
    // Too_Short must keep their earlier values.
    std::vector<uint8_t> model(kDataArrayBytes, 0);
    // One 64-bit linear congruential step per data byte, taking its top byte; the fixed seed gives
    // the same data on every run.
    uint64_t seed = 0x2545F4914F6CDD1Du;
    for (size_t length = 1; length <= 12; ++length)
        for (int round = 0; round < 3; ++round) {
            Bytes data(length);
            for (auto& b : data) {
                seed = seed * 6364136223846793005u + 1442695040888963407u;
                b = uint8_t(seed >> 56);
            }
            SCOPED_TRACE(testing::Message() << length << " data bytes, round " << round);
            const DecodeReport& r = Feed_Telegram(rt, 0xD2, data, kDevice);
            ASSERT_EQ(r.What, Outcome::Decoded);
            ASSERT_EQ(r.Variables.size(), fields.size());
            for (size_t i = 0; i < fields.size(); ++i) {
                const Field& f = fields[i];
                const VarResult& v = r.Variables[i];
                SCOPED_TRACE(testing::Message() << "field at " << f.offset << " of " << f.size << " bits");
                // With at most 12 data bytes, 96 bits, a 64-bit field at offset 63 or more never
                // fits.
                if (f.offset + f.size > length * 8) {
                    EXPECT_EQ(v.Status, VarStatus::Too_Short);
                    continue;
                }
                // Reference read: telegram bit b is bit 7 - b % 8 of data byte b / 8, taken most
                // significant first.
                uint64_t raw = 0;
                for (uint32_t b = f.offset; b < f.offset + f.size; ++b)
                    raw = raw << 1 | ((data[b / 8] >> (7 - b % 8)) & 1);
                ASSERT_EQ(v.Status, VarStatus::Written);
                EXPECT_EQ(v.Raw, raw);
                // Reference write: raw's bit 0 lands at array bit position * 8 + bitStart, and
                // later bits go upward across bytes. Write.end is one past the last byte, so 12
                // bits from bit 3 of byte 1430 span bits 11443 to 11454 and give an end of 11454 /
                // 8 + 1 = 1432.
                const size_t first = size_t(f.position) * 8 + f.bitStart;
                for (uint32_t b = 0; b < f.size; ++b) {
                    const uint8_t bit = uint8_t(1u << ((first + b) % 8));
                    uint8_t& byte = model[(first + b) / 8];
                    byte = (raw >> b) & 1 ? byte | bit : byte & ~bit;
                }
                EXPECT_EQ(v.Write.first, f.position);
                EXPECT_EQ(v.Write.end, (first + f.size - 1) / 8 + 1);
            }
            for (size_t i = 0; i < kDataArrayBytes; ++i)
                ASSERT_EQ(rt.Array().At(i), model[i]) << "byte " << i;
        }
}

// The sender table holds many devices, IDs 0 and 0xFFFFFFFF among them, and
// IDs that land on the same place: each is found, and no other ID.
TEST(Runtime, FindsEveryDeviceAmongMany) {
    // The IDs i * 0x1000 all share zero low twelve bits with ID 0. The absent IDs sit beside
    // present ones: 1, 0xFFF, 0x1001, one step past the last, and 0xFFFFFFFE.
    image::EnOceanDeviceTable devices;
    std::vector<uint32_t> ids = {0, 0xFFFFFFFF};
    for (uint32_t i = 1; i < 150; ++i)
        ids.push_back(i * 0x1000); // many share their low bits
    for (uint32_t id : ids)
        devices.push_back(Device_Of(id, 0, {{0xD5, {Case_Of(0, 0, 0, {{1, 4, 0, 0}})}}}));
    Runtime rt(Banks_Of(devices));
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(rt.Find_Device(ids[i]), int32_t(i)) << ids[i];
    for (uint32_t absent : {1u, 0xFFFu, 0x1001u, 150u * 0x1000u, 0xFFFFFFFEu})
        EXPECT_EQ(rt.Find_Device(absent), -1) << absent;
    // ID 0 decodes like any other sender, while the absent ID 1 does not.
    EXPECT_EQ(Feed_Telegram(rt, 0xD5, {0x08}, 0).What, Outcome::Decoded);
    EXPECT_EQ(Feed_Telegram(rt, 0xD5, {0x08}, 1).What, Outcome::Unknown_Sender);
}

// Any entry in Problems makes the constructor throw an Error carrying that entry's text, and
// having no banks at all also throws.
TEST(Runtime, RefusesDamagedBanks) {
    image::InspectReport banks = Banks_Of(configuration());
    banks.Problems.push_back("bank2.bin: something is wrong");
    try {
        Runtime rt(banks);
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("bank2.bin: something is wrong"), std::string::npos);
    }
    EXPECT_THROW(Runtime(image::Inspect_Banks(std::nullopt, std::nullopt, std::nullopt)), Error);
}

// Offset 4 with width 8 takes 0101 from 0xA5 and 0011 from 0x3C, giving 0x53. A width of 0 or over
// 64, or any bit past the last byte, as with 23 + 2 > 24, returns false.
TEST(ReadTelegramBits, MostSignificantBitFirst) {
    const Bytes d = {0xA5, 0x3C, 0xFF};
    struct Case {
        uint64_t offset;
        unsigned bits;
        bool ok;
        uint64_t value;
    };
    const Case cases[] = {
        {0, 8, true, 0xA5}, {0, 1, true, 1}, {1, 1, true, 0}, {4, 8, true, 0x53},
        {5, 6, true, 0x29}, {0, 24, true, 0xA53CFF}, {23, 1, true, 1}, {23, 2, false, 0}, {24, 1, false, 0},
        {0, 0, false, 0}, {0, 65, false, 0},
    };
    for (const Case& c : cases) {
        uint64_t v = 0;
        EXPECT_EQ(Read_Telegram_Bits(d, c.offset, c.bits, v), c.ok) << c.offset << "+" << c.bits;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.offset << "+" << c.bits;
        }
    }
    const Bytes eight(8, 0xFF);
    uint64_t v = 0;
    EXPECT_TRUE(Read_Telegram_Bits(eight, 0, 64, v));
    EXPECT_EQ(v, ~uint64_t(0));
}
