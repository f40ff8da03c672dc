/*
 * Checks the ESP3 serial layer: the CRC-8 against known values and a bit-by-bit reference, and the
 * FrameReader on streams with junk, damaged headers or data, and truncated ends. It also checks
 * the frame writer's length limits, ERP1 telegrams built and parsed back, and replay files in text
 * and binary form. The helper feed pushes a stream into one FrameReader piece by piece and
 * collects each good frame and each data CRC event, so every stream case is checked with several
 * different cuts. Erp1_Frame and Frame_Bytes build the input frames, and after the stream ends
 * each case compares the totals kept in the reader's Counters.
 */
#include "esp3/Erp1.h"
#include "esp3/Frame.h"
#include "esp3/ReplayFile.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fabrello::esp3;
using Bytes = std::vector<uint8_t>;

namespace {

// Joins the parts in the order given.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A temperature telegram from 0x0181B744 at -45 dBm.
Bytes temperatureFrame()
{
    Erp1Parts p;
    p.Rorg = 0xA5;
    // The third data byte 0x55 is also the sync value, which the damaged-header cases below rely
    // on.
    p.Data = {0x00, 0x00, 0x55, 0x08};
    p.Sender = 0x0181B744;
    p.Dbm = -45;
    return Erp1_Frame(p);
}

struct Got {
    std::vector<Bytes> frames; // raw bytes of each good frame
    size_t dataCrcErrors = 0;
};

// Feeds 'in' cut into pieces of 'chunk' bytes (0: all at once).
Got feed(FrameReader& r, const Bytes& in, size_t chunk = 0)
{
    Got got;
    size_t at = 0;
    while (at < in.size()) {
        // A chunk of 0 hands over the whole rest at once; otherwise at most chunk bytes go in. For
        // example, a 24-byte stream in pieces of 13 goes as 13, then 11.
        size_t n = chunk ? std::min(chunk, in.size() - at) : in.size() - at;
        std::span<const uint8_t> piece(in.data() + at, n);
        // Read reports one event per call and says in taken how many bytes it used, so it is
        // called again on the rest of the piece. Each call must use at least one byte of a
        // non-empty piece, or this loop never ends.
        while (!piece.empty()) {
            size_t taken = 0;
            auto e = r.Read(piece, taken);
            piece = piece.subspan(taken);
            // The frame's bytes are copied as soon as the event arrives.
            if (e == FrameReader::Event::Frame)
                got.frames.emplace_back(r.Current().Raw.begin(), r.Current().Raw.end());
            else if (e == FrameReader::Event::DataCrcError)
                ++got.dataCrcErrors;
        }
        at += n;
    }
    return got;
}

} // namespace

TEST(Crc8, KnownValues) {
    // The header of a 10-byte ERP1 frame with 7 optional bytes, as gateways send it.
    const Bytes header = {0x00, 0x0A, 0x07, 0x01};
    // The four header bytes give data length 10, optional length 7 and type 1.
    EXPECT_EQ(Crc8(header), 0xEB);
    // An empty input leaves the start value, 0.
    EXPECT_EQ(Crc8({}), 0x00);
    const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Crc8(check), 0xF4); // the CRC-8 (poly 0x07) check value
}

// The CRC takes eight and four bytes at a time; every length and start value
// must give what the polynomial gives bit by bit.
TEST(Crc8, AgreesWithTheBitwiseDefinitionForEveryLength) {
    // Reference: XOR each byte into the CRC, then shift left eight times, XORing with 0x07
    // whenever the top bit was set.
    auto bitwise = [](const Bytes& bytes, size_t n, uint8_t crc) {
        for (size_t i = 0; i < n; ++i) {
            crc ^= bytes[i];
            for (int k = 0; k < 8; ++k)
                crc = uint8_t(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
        }
        return crc;
    };
    Bytes bytes(70);
    // Lengths 0 to 70 cover every remainder of 8 and of 4, so each mix of eight-byte, four-byte
    // and single-byte steps is met. The bytes follow i × 151 + 29 modulo 256, so neighbouring
    // bytes differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 151 + 29);
    for (uint8_t start : {0x00, 0x01, 0x80, 0xFF})
        for (size_t n = 0; n <= bytes.size(); ++n)
            ASSERT_EQ(Crc8({bytes.data(), n}, start), bitwise(bytes, n, start)) << "length " << n << ", start " << int(start);
}

TEST(FrameReader, TableOfStreams) {
    const Bytes good = temperatureFrame();
    Bytes badHeader = good;
    // Byte 5 follows the sync byte and the four header bytes, so flipping it breaks the header
    // CRC; the last byte is the data CRC.
    badHeader[5] ^= 0x01;
    Bytes badData = good;
    badData[badData.size() - 1] ^= 0x01;
    const Bytes noOptional = Frame_Bytes(0x01, Bytes{0xF6, 0x50, 0xFE, 0xF1, 0xA2, 0xB3, 0x30});
    const Bytes maxFrame = Frame_Bytes(0x0A, Bytes(kMaxDataBytes, 0x55), Bytes(kMaxOptionalBytes, 0xAA));
    const Bytes empty = Frame_Bytes(0x05, Bytes{});
    // A damaged header whose own bytes hide the start of a good frame.
    Bytes hidden = cat({{0x55, 0x00}, good});

    struct Case {
        const char* name;
        Bytes stream;
        std::vector<Bytes> frames;
        // Expected counts of data CRC errors, header CRC errors and bytes dropped as junk.
        size_t dataCrcErrors, headerCrcErrors, junk;
    };
    const Case cases[] = {
        {"good", good, {good}, 0, 0, 0},
        // The damaged frame's data byte 0x55 looks like a sync byte too: a second bad header.
        {"bad header CRC", badHeader, {}, 0, 2, badHeader.size()},
        {"bad header CRC then good", cat({badHeader, good}), {good}, 0, 2, badHeader.size()},
        {"bad data CRC", badData, {}, 1, 0, 0},
        {"bad data CRC then good", cat({badData, good}), {good}, 1, 0, 0},
        {"junk before", cat({{0x00, 0x13, 0xFF}, good}), {good}, 0, 0, 3},
        {"junk between", cat({good, {0x01, 0x02}, good}), {good, good}, 0, 0, 2},
        {"sync in junk", cat({{0x55, 0x55}, good}), {good}, 0, 2, 2},
        {"hidden in a damaged header", hidden, {good}, 0, 1, 2},
        {"zero optional data", noOptional, {noOptional}, 0, 0, 0},
        {"no data at all", empty, {empty}, 0, 0, 0},
        {"maximal length", maxFrame, {maxFrame}, 0, 0, 0},
        {"two back to back", cat({good, noOptional}), {good, noOptional}, 0, 0, 0},
        {"truncated end", Bytes(good.begin(), good.end() - 3), {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each stream is fed whole, byte by byte, and in pieces of 5 and 13, so no result may
        // depend on where the input is cut. An unfinished frame at the end must give no frame and
        // count nothing.
        for (size_t chunk : {size_t(0), size_t(1), size_t(5), size_t(13)}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(chunk));
            FrameReader r;
            Got got = feed(r, c.stream, chunk);
            EXPECT_EQ(got.frames, c.frames);
            EXPECT_EQ(got.dataCrcErrors, c.dataCrcErrors);
            EXPECT_EQ(r.Counters().Data_Crc_Errors, c.dataCrcErrors);
            EXPECT_EQ(r.Counters().Header_Crc_Errors, c.headerCrcErrors);
            EXPECT_EQ(r.Counters().Junk_Bytes, c.junk);
            EXPECT_EQ(r.Counters().Frames, c.frames.size());
        }
    }
}

TEST(FrameReader, HandsOutTypeDataAndOptionalData) {
    FrameReader r;
    const Bytes f = Frame_Bytes(0x02, Bytes{0x00, 0x01, 0x02}, Bytes{0x09});
    size_t taken = 0;
    ASSERT_EQ(r.Read(f, taken), FrameReader::Event::Frame);
    EXPECT_EQ(taken, f.size());
    EXPECT_EQ(r.Current().Type, 0x02);
    EXPECT_EQ(Bytes(r.Current().Data.begin(), r.Current().Data.end()), (Bytes{0x00, 0x01, 0x02}));
    EXPECT_EQ(Bytes(r.Current().Optional.begin(), r.Current().Optional.end()), Bytes{0x09});
    EXPECT_EQ(Packet_Type_Name(0x02), "RESPONSE");
    EXPECT_EQ(Packet_Type_Name(0x2A), "0x2A");
}

TEST(FrameWriter, RefusesPartsTooLongForTheFormat) {
    uint8_t out[16];
    // 11 bytes: sync, four header bytes, header CRC, three data bytes, one optional byte and the
    // data CRC. Ten data bytes would need 18 bytes, which do not fit the 16 of out, so 0 comes
    // back.
    EXPECT_EQ(Write_Frame(1, Bytes(3), Bytes(1), out), 11u);
    EXPECT_EQ(Write_Frame(1, Bytes(10), Bytes(1), out), 0u); // does not fit 'out'
    EXPECT_THROW(Frame_Bytes(1, Bytes(kMaxDataBytes + 1)), fabrello::Error);
    EXPECT_THROW(Frame_Bytes(1, Bytes(1), Bytes(kMaxOptionalBytes + 1)), fabrello::Error);
}

TEST(Erp1, WrittenAndReadBack) {
    struct Case {
        Erp1Parts parts;
    };
    Erp1Parts rps;
    rps.Rorg = 0xF6;
    rps.Data = {0x50};
    rps.Sender = 0xFEF1A2B3;
    rps.Status = 0x32; // T21, NU, repeated twice
    rps.Dbm = -71;
    rps.Sub_Tel_Num = 3;
    rps.Destination = 0x01020304;
    rps.Security_Level = 0;
    Erp1Parts vld;
    vld.Rorg = 0xD2;
    vld.Data = Bytes(14, 0xA7);
    vld.Sender = 0x05A1C3D7;
    vld.With_Optional = false;
    // The VLD telegram has no optional part, so signal strength, subtelegram number and
    // destination are compared only for the RPS one.
    for (const Erp1Parts& p : {rps, vld}) {
        const Bytes f = Erp1_Frame(p);
        FrameReader r;
        size_t taken = 0;
        ASSERT_EQ(r.Read(f, taken), FrameReader::Event::Frame);
        Erp1 t;
        ASSERT_TRUE(Parse_Erp1(r.Current(), t));
        EXPECT_EQ(t.Rorg, p.Rorg);
        EXPECT_EQ(Bytes(t.Data.begin(), t.Data.end()), p.Data);
        EXPECT_EQ(t.Sender, p.Sender);
        EXPECT_EQ(t.Status, p.Status);
        EXPECT_EQ(t.Has_Optional, p.With_Optional);
        if (p.With_Optional) {
            EXPECT_EQ(t.Dbm, p.Dbm);
            EXPECT_EQ(t.Sub_Tel_Num, p.Sub_Tel_Num);
            EXPECT_EQ(t.Destination, p.Destination);
        }
    }
    Erp1 t;
    FrameReader r;
    size_t taken = 0;
    const Bytes f = Erp1_Frame(rps);
    r.Read(f, taken);
    Parse_Erp1(r.Current(), t);
    // The low nibble of status 0x32 is 2, the repeater count; 0x20 and 0x10 are T21 and NU.
    EXPECT_EQ(t.Repeater_Count(), 2u);
    EXPECT_TRUE(t.T21());
    EXPECT_TRUE(t.NU());
}

TEST(Erp1, RefusesOtherTypesAndTooShortData) {
    Frame f;
    // Six bytes are one short of the shortest ERP1 data: RORG, one data byte, four sender bytes
    // and status. Seven bytes pass, and type 0x0A is refused whatever the data.
    const Bytes six = {0xF6, 0x01, 0x02, 0x03, 0x04, 0x30};
    f.Type = 0x01;
    f.Data = six;
    Erp1 t;
    EXPECT_FALSE(Parse_Erp1(f, t));
    const Bytes seven = {0xF6, 0x50, 0x01, 0x02, 0x03, 0x04, 0x30};
    f.Data = seven;
    EXPECT_TRUE(Parse_Erp1(f, t));
    f.Type = 0x0A;
    EXPECT_FALSE(Parse_Erp1(f, t));
}

TEST(ReplayFile, TextLinesWithTimesAndComments) {
    const std::string text =
        "# captured at the office\n"
        "\n"
        "55 00 07 00 01 11 F6 50 FE F1 A2 B3 30 00   # a rocker\n"
        "1500ms 5500070001\t11F650FEF1A2B33000\r\n"
        "  1500ms 55\n";
    Replay r = Read_Replay(text);
    ASSERT_FALSE(r.Binary);
    ASSERT_EQ(r.Lines.size(), 3u);
    EXPECT_EQ(r.Lines[0].Line, 3u);
    EXPECT_FALSE(r.Lines[0].Time_Ms);
    EXPECT_EQ(r.Lines[0].Bytes.size(), 14u);
    EXPECT_EQ(r.Lines[1].Bytes, r.Lines[0].Bytes);
    EXPECT_EQ(*r.Lines[1].Time_Ms, 1500u);
    EXPECT_EQ(r.Lines[2].Bytes, Bytes{0x55});
    // Without a time, the line is just the bytes in uppercase hex, separated by single spaces.
    EXPECT_EQ(Replay_Line(Bytes{0x55, 0x0A}, 20), "20ms 55 0A");
    EXPECT_EQ(Replay_Line(Bytes{0x55, 0x0A}), "55 0A");
}

TEST(ReplayFile, RefusesBadLinesNamingThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"55 0\n", "line 1: a byte needs two hexadecimal digits"},
        {"# ok\n55 0G\n", "line 2: 'G' is not a hexadecimal digit"},
        {"12xms 55\n", "line 1: '12xms' is not a time in milliseconds"},
        {"20ms 55\n10ms 55\n", "line 2: the time 10 ms lies before the time of an earlier line (20 ms)"},
        {"20ms\n", "line 1: no frame bytes after the time"},
    };
    // Each text must throw fabrello::Error, and its message must be "Replay file, " followed by
    // the line number and the reason; getting past Read_Replay fails the case.
    for (const auto& [text, message] : cases) {
        try {
            Read_Replay(text);
            ADD_FAILURE() << text;
        } catch (const fabrello::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Replay file, " + message);
        }
    }
}

TEST(ReplayFile, BinaryCaptureIsKeptWhole) {
    const Bytes f = temperatureFrame();
    const std::string content(f.begin(), f.end());
    // The bytes of a frame are not read as text lines: the reader marks the capture binary and
    // keeps every byte unchanged in Raw.
    Replay r = Read_Replay(content);
    EXPECT_TRUE(r.Binary);
    EXPECT_EQ(r.Raw, f);
}
