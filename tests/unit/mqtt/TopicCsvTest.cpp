// The topic tables as CSV: export, import through the tables' checks, the
// preview of what an import changes, and round trips.
#include "mqtt/TopicCsv.h"

#include "shell/Message.h"

#include <gtest/gtest.h>

namespace fabrello::mqtt {
namespace {

using shell::ImportAction;

// Seventeen columns in the order every CSV line must follow, each line ending in CRLF.
const std::string kHeader = "Table,Topic,Retained,QoS,DataType,Dimension,Position,IPAddress,Port,EthType,"
                            "InputTemplate,Template,OnChange,OnCMD,OnTimer,Time,Mnemonic\r\n";

// The import resolves its refusal texts through this table, so the expected strings below are
// built from the same texts.
const shell::MessageTable& english() { return shell::Default_Message_Table(); }

void setRow(TextGrid& g, int r, const std::vector<std::pair<int, std::string>>& cells)
{
    for (const auto& [c, v] : cells)
        g.setCell(r, c, v);
}

// Every saved column filled, hidden ones included, with texts that need
// quoting: separators, quotes, line breaks, blanks at the ends, non-ASCII.
TopicTables maximal()
{
    // Publish rows 2 and 3 share the topic "a", so a re-import must match duplicates one to one
    // rather than to the first "a" it finds.
    TopicTables t;
    setRow(t.pub, 1, {{pub::Topic, " hall/tempé,1"}, {pub::Retained, "Y"}, {pub::QoS, "2"}, {pub::DataType, "Float"},
                      {pub::Dimension, "8"}, {pub::Position, "1439"}, {pub::IPAddress, "127.0.0.9"},
                      {pub::InputTemplate, "in \"$VALUE$\""}, {pub::Template, "{\r\n\"v\":$VALUE$;\r\n}"},
                      {pub::OnChange, "Y"}, {pub::OnCMD, "Y"}, {pub::OnTimer, "Y"}, {pub::Time, "999999999"},
                      {pub::Mnemonic, "Tempé; \"hall\""}});
    setRow(t.pub, 2, {{pub::Topic, "a"}, {pub::Retained, ""}, {pub::QoS, ""}, {pub::DataType, "String"},
                      {pub::Dimension, "100"}, {pub::Position, "0"}, {pub::OnTimer, "N"}, {pub::Mnemonic, ""}});
    setRow(t.pub, 3, {{pub::Topic, "a"}, {pub::Retained, "N"}, {pub::QoS, "0"}, {pub::DataType, "Int"},
                      {pub::Dimension, "1"}, {pub::Position, "5"}, {pub::Mnemonic, "second a"}});
    // Port and EthType exist only in the Subscribe table, so this row is the one that carries them
    // through the CSV.
    setRow(t.sub, 1, {{sub::Topic, "cmd/#"}, {sub::Retained, "Y"}, {sub::QoS, "1"}, {sub::DataType, "Base64"},
                      {sub::Dimension, "3"}, {sub::Position, "7"}, {sub::IPAddress, "127.0.0.2"}, {sub::Port, "502"},
                      {sub::EthType, "UDP"}, {sub::InputTemplate, "x"}, {sub::Template, "$VALUE$"},
                      {sub::Mnemonic, "m"}});
    return t;
}

TEST(TopicCsv, MaximalTablesComeBackWhole)
{
    const TopicTables original = maximal();
    const std::string csv = Topics_Csv(original);
    // rfind with position 0 only matches at the start, so this checks that the text opens with the
    // UTF-8 byte order mark followed by the header.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF" + kHeader, 0), 0u);
    // Columns the Subscribe table lacks (OnChange, OnCMD, OnTimer and Time) are written as empty
    // fields.
    EXPECT_NE(csv.find("Subscribe,cmd/#,Y,1,Base64,3,7,127.0.0.2,502,UDP,x,$VALUE$,,,,,m\r\n"), std::string::npos);
    // A field is quoted when it holds a comma, a quote, a line break or a leading blank, and any
    // inner quote is doubled. Publish has no Port or EthType, so those fields stay empty.
    EXPECT_NE(csv.find("Publish,\" hall/tempé,1\",Y,2,Float,8,1439,127.0.0.9,,,\"in \"\"$VALUE$\"\"\","
                       "\"{\r\n\"\"v\"\":$VALUE$;\r\n}\",Y,Y,Y,999999999,\"Tempé; \"\"hall\"\"\"\r\n"),
              std::string::npos)
        << csv;

    // Three publish rows plus one subscribe row go into empty tables, which gives 4 additions.
    const TopicImport im = Import_Topics_Csv(csv, TopicTables(), english());
    ASSERT_TRUE(im.Preview.Acceptable()) << im.Preview.Refusal_Lines(english()).front();
    EXPECT_EQ(im.Preview.Added, 4);
    // Comparing the saved XML covers every saved column, hidden ones included.
    EXPECT_EQ(Topic_File_Xml(im.Result), Topic_File_Xml(original));
    EXPECT_EQ(Topics_Csv(im.Result), csv);
    // Imported again over itself, each row replaces its twin, the two "a" rows in order.
    const TopicImport again = Import_Topics_Csv(csv, im.Result, english());
    ASSERT_TRUE(again.Preview.Acceptable());
    EXPECT_EQ(again.Preview.Replaced, 4);
    // The third entry is reported as publish row 3, which shows the second "a" line landed on the
    // second "a" row.
    EXPECT_EQ(again.Preview.Entries[2].Detail, "publish row 3");
    EXPECT_EQ(Topics_Csv(again.Result), csv);
}

TEST(TopicCsv, DemoConfigurationRoundTrips)
{
    TopicTables demo;
    // FABRELLO_SOURCE_DIR is pasted in front of the literal, so the demo file is read from the
    // source tree.
    Load_Topic_File(FABRELLO_SOURCE_DIR "/resources/PROJECTS/Demo/MQTT_Set_Topic.xml", demo);
    const std::string csv = Topics_Csv(demo);
    const TopicImport im = Import_Topics_Csv(csv, TopicTables(), english());
    ASSERT_TRUE(im.Preview.Acceptable());
    EXPECT_EQ(Topic_File_Xml(im.Result), Topic_File_Xml(demo));
    EXPECT_EQ(Topics_Csv(im.Result), csv);
}

// Table names and choices are matched without regard to case and stored in the list's spelling, so
// "int" becomes "Int" and "y" becomes "Y". The line "new" goes to row 2, the first free row after
// the used row 1. The line "old" matches the existing topic, so it replaces that row instead of
// adding one.
TEST(TopicCsv, NewRowsFollowTheUsedRowsAndChoicesTakeTheListsSpelling)
{
    TopicTables current;
    setRow(current.pub, 1, {{pub::Topic, "old"}, {pub::DataType, "Int"}, {pub::Dimension, "1"}, {pub::Position, "0"}});
    const std::string csv = kHeader + "publish,new,y,1,int,2,10,,,,,$VALUE$,n,N,,,\r\n"
                            + "Publish,old,N,0,Float,4,0,,,,,,,,,,\r\n";
    const TopicImport im = Import_Topics_Csv(csv, current, english());
    ASSERT_TRUE(im.Preview.Acceptable());
    ASSERT_EQ(im.Preview.Entries.size(), 2u);
    EXPECT_EQ(im.Preview.Entries[0].Action, ImportAction::Add);
    EXPECT_EQ(im.Preview.Entries[0].Detail, "publish row 2");
    EXPECT_EQ(im.Preview.Entries[1].Action, ImportAction::Replace);
    EXPECT_EQ(im.Result.pub.cell(2, pub::DataType), "Int");
    EXPECT_EQ(im.Result.pub.cell(2, pub::Retained), "Y");
    EXPECT_EQ(im.Result.pub.cell(1, pub::DataType), "Float");
    // The tables passed in stay untouched; changes appear only in im.Result.
    EXPECT_EQ(current.pub.cell(1, pub::DataType), "Int");
}

TEST(TopicCsv, RefusedRowsNameTheirLineAndTheTablesReason)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Publish,t,N,0,Int,3,0,,,,,,,,,,\r\n", "Line 2: " + english().Text(1453)},
        {"Subscribe,t,N,0,Float,2,0,,,,,,,,,,\r\n", "Line 2: " + english().Text(1459)},
        {"Publish,t,N,0,Int,1,1440,,,,,,,,,,\r\n", "Line 2: " + english().Text(1456) + "1439"},
        {"Publish,t,N,0,Int,1,0,,,,,$VALUE,,,,,\r\n", "Line 2: " + english().Text(1478)},
        {"Publish,t,N,0,Int,1,0,,,,,,,,Y,0,\r\n", "Line 2: " + english().Text(1489)},
        {"Publish,t,N,0,,1,0,,,,,,,,,,\r\n", "Line 2: " + english().Text(1452)},
        {"Publish,t,N,5,Int,1,0,,,,,,,,,,\r\n", "Line 2: QoS: \"5\" is not one of \"0\", \"1\", \"2\""},
        {"Publish,t,yes,0,Int,1,0,,,,,,,,,,\r\n", "Line 2: Retained: \"yes\" is not one of \"Y\", \"N\""},
        {"Publish,t,N,0,Int,1,0,,502,,,,,,,,\r\n", "Line 2: Port: the Publish table has no such column, leave it empty"},
        {"Subscribe,t,N,0,Int,1,0,,,,,,Y,,,,\r\n", "Line 2: OnChange: the Subscribe table has no such column, leave it empty"},
        {"Both,t,N,0,Int,1,0,,,,,,,,,,\r\n", "Line 2: Table: \"Both\" is not one of \"Publish\", \"Subscribe\""},
        {"Publish, ,N,0,Int,1,0,,,,,,,,,,\r\n", "Line 2: The Topic is empty"},
    };
    for (const auto& [row, expected] : cases) {
        SCOPED_TRACE(row);
        const TopicImport im = Import_Topics_Csv(kHeader + row, TopicTables(), english());
        EXPECT_EQ(im.Preview.Refusal_Lines(english()), std::vector<std::string>{expected});
    }
}

TEST(TopicCsv, AFullTableRefusesTheRowsBeyondIt)
{
    std::string csv = kHeader;
    for (int i = 1; i <= kTopicRows + 1; ++i)
        csv += "Publish,t" + std::to_string(i) + ",N,0,Int,1,0,,,,,,,,,,\r\n";
    const TopicImport im = Import_Topics_Csv(csv, TopicTables(), english());
    EXPECT_EQ(im.Preview.Added, kTopicRows);
    EXPECT_EQ(im.Preview.Refusal_Lines(english()),
              std::vector<std::string>{"Line 1026: The Publish table has no room for more than 1024 rows"});
}

// The imported line is valid, but the existing subscribe row 1 (Int, dimension 3) fails the
// checks. The refusal therefore carries the check's row message instead of a CSV line number.
TEST(TopicCsv, ARowOfTheProjectThatFailsTheChecksStopsTheImport)
{
    TopicTables current;
    setRow(current.sub, 1, {{sub::Topic, "bad"}, {sub::DataType, "Int"}, {sub::Dimension, "3"}, {sub::Position, "0"}});
    const TopicImport im = Import_Topics_Csv(kHeader + "Publish,t,N,0,Int,1,0,,,,,,,,,,\r\n", current, english());
    EXPECT_EQ(im.Preview.Refusal_Lines(english()),
              std::vector<std::string>{english().Text(1451) + "1" + english().Text(1458)});
}

} // namespace
} // namespace fabrello::mqtt
