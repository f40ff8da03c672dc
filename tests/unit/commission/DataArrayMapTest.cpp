// The data-array map: the demo configuration exactly, bit masks, ranges, and
// what the converter does not get.
#include "CommissionTestSupport.h"

#include <gtest/gtest.h>

namespace fabrello::commission::test {
namespace {

// The demo project's map as text: one block per byte or range, each writer and reader with its
// label, then the count of bytes in use.
TEST(DataArrayMap, DemoConfiguration)
{
    ProjectFiles files = Load_Project_Files(FABRELLO_SOURCE_DIR "/resources/PROJECTS/Demo");
    DataArrayMap map = Build_Data_Array_Map(files, Shipped_Catalog());
    // The six blocks are the six bytes in use: 10, 20, 21, 30, 31 and 100. Bytes 21 and 31 are
    // written but read by no row, and byte 100 is written by a subscription. In this text, case
    // numbers count from 1.
    EXPECT_EQ(Map_Text(map),
              "byte 10\n"
              "  written by device 0x0182B1C4 EEP A5-02-05 case 1 (Data telegram) \"Temperature\"\n"
              "  read by publish row 1 \"plant/office/temperature\" (Int, 1 byte)\n"
              "byte 20\n"
              "  written by device 0xFEF1A2B3 EEP F6-02-01 case 1 (T21=1, NU=1: Rocker actions) "
              "\"Rocker 1st action\" bits 0-2\n"
              "  read by publish row 2 \"plant/office/rocker\" (Int, 1 byte)\n"
              "byte 21\n"
              "  written by device 0xFEF1A2B3 EEP F6-02-01 case 1 (T21=1, NU=1: Rocker actions) \"Energy Bow\" "
              "bit 0\n"
              "byte 30\n"
              "  written by device 0x05A1C3D7 EEP A5-07-01 case 1 (Data telegram) \"PIR Status\"\n"
              "  read by publish row 3 \"plant/office/presence\" (Int, 1 byte)\n"
              "byte 31\n"
              "  written by device 0x05A1C3D7 EEP A5-07-01 case 1 (Data telegram) \"Supply voltage (OPTIONAL)\"\n"
              "byte 100\n"
              "  written by subscribe row 1 \"plant/office/setpoint\" (Int, 1 byte)\n"
              "6 of 1440 bytes in use\n");
}

// Writes the configuration to a temporary folder and maps what is read back from it, so the map
// sees the configuration as the files hold it.
DataArrayMap MapOf(const Config& c)
{
    TempDir dir;
    Write_Config(c, dir.path());
    return Build_Data_Array_Map(Load_Project_Files(dir.path()), Shipped_Catalog());
}

TEST(DataArrayMap, BitsAcrossBytesAndRangesOfEqualUse)
{
    Config c = Config::Clean();
    // 12 bits from byte 10 bit 6: bits 6-7 of 10, all of 11, bits 0-1 of 12.
    c.Devices[0].Eeps[0].Vars = {Var{"Temperature", 0, 16, 12, 10, 6}};
    c.Publish = {Row{"plant/wide", "String", "5", "10"}};
    c.Subscribe = {};
    DataArrayMap map = MapOf(c);
    ASSERT_EQ(map.Variables.size(), 1u);
    // Each writer pairs the variable's index in map.Variables with a bit mask of the byte: 0xC0 is
    // bits 6-7, and 0x03 is bits 0-1.
    EXPECT_EQ(map.Bytes[10].Writers, (std::vector<MapRange::Writer>{{0, 0xC0}}));
    EXPECT_EQ(map.Bytes[11].Writers, (std::vector<MapRange::Writer>{{0, 0xFF}}));
    EXPECT_EQ(map.Bytes[12].Writers, (std::vector<MapRange::Writer>{{0, 0x03}}));
    EXPECT_TRUE(map.Bytes[13].Writers.empty());
    // Bytes 13 and 14 are read alike and written by nobody: one range.
    ASSERT_EQ(map.Ranges.size(), 4u);
    EXPECT_EQ(map.Ranges[3].First, 13);
    EXPECT_EQ(map.Ranges[3].Last, 14);
    // The String row of dimension 5 at position 10 reads bytes 10-14, so five bytes are in use.
    EXPECT_EQ(map.Used_Bytes(), 5);
    const std::string text = Map_Text(map);
    EXPECT_NE(text.find("byte 10\n  written by device 0x0182B1C4 EEP A5-02-05 case 1 (Data telegram) "
                        "\"Temperature\" bits 6-7\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("bytes 13-14\n  read by publish row 1 \"plant/wide\" (String, 5 bytes)\n"),
              std::string::npos)
        << text;
}

TEST(DataArrayMap, OnlyWhatTheConverterGets)
{
    Config c = Config::Clean();
    // Case index 9 is dropped from the map, so byte 20 gets no writer.
    c.Devices[0].Eeps[0].Vars.push_back(Var{"Unknown case", 9, 0, 8, 20, 0}); // not in the catalogue
    // A Smart Ack EEP is not mapped either. Byte 30 stays unwritten, and Variables keeps only
    // Clean's Temperature.
    c.Devices[0].SmartAck = {Eep{165, 2, 5, {Var{"Temperature", 0, 16, 8, 30, 0}}}};
    // A row with the Position and Dimension left empty: the converter gets 0 and 4.
    c.Publish.push_back(Row{"plant/defaults", "Int", "", ""});
    // Past the end: kept in the lists, clipped in the bytes.
    c.Subscribe.push_back(Row{"plant/end", "String", "8", "1436"});
    DataArrayMap map = MapOf(c);
    ASSERT_EQ(map.Variables.size(), 1u);
    EXPECT_TRUE(map.Bytes[20].Writers.empty());
    EXPECT_TRUE(map.Bytes[30].Writers.empty());
    ASSERT_EQ(map.Publish.size(), 2u);
    EXPECT_EQ(map.Publish[1].Position, 0);
    EXPECT_EQ(map.Publish[1].Length, 4);
    // Readers hold zero-based row indexes. Index 1 is the row with the defaults, whose four bytes
    // from position 0 include byte 3.
    EXPECT_EQ(map.Bytes[3].Readers, std::vector<uint32_t>{1});
    // A String of 8 at 1436 would need bytes 1436-1443 of the 1440-byte array. The row is marked
    // as not inside, yet it still writes bytes 1436 to 1439.
    EXPECT_FALSE(map.Subscribe[1].Inside);
    EXPECT_EQ(map.Bytes[1439].Receivers, std::vector<uint32_t>{1});
}

TEST(DataArrayMap, JsonListsRangesWithIndexes)
{
    ProjectFiles files = Load_Project_Files(FABRELLO_SOURCE_DIR "/resources/PROJECTS/Demo");
    const std::string json = Map_Json(Build_Data_Array_Map(files, Shipped_Catalog()));
    // rfind at 0 tests that the JSON starts with this prefix.
    EXPECT_EQ(json.rfind("{\"size\":1440,\"used\":6,\"variables\":[{\"device\":\"0x0182B1C4\",\"eep\":\"A5-02-05\"", 0), 0u)
        << json;
    // Byte 20 as a range: variable 1 with bit mask 7 (bits 0-2, the "Rocker 1st action" of the
    // text) and publish index 1, the row the text calls "publish row 2" because the text counts
    // from 1.
    EXPECT_NE(json.find("{\"first\":20,\"last\":20,\"variables\":[{\"variable\":1,\"bits\":7}],\"subscribe\":[],"
                        "\"publish\":[1]}"),
              std::string::npos)
        << json;
}

} // namespace
} // namespace fabrello::commission::test
