/*
 * Tests the two topic grids and their XML file. Fresh tables have a numbered column 0, a fixed set
 * of hidden columns and choice lists, and headers and hints come from the message table. Saving
 * writes only the rows above the first empty topic, byte-exact, in a fixed attribute order, with
 * text left untrimmed. Loading fills missing optional columns with defaults and resets Channel,
 * Swap and SwapWord. It stops at 1024 rows, and on a fault it throws an Error naming the fault
 * while keeping the complete rows read before it.
 */
#include "mqtt/TopicTables.h"

#include "base/Error.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fabrello::mqtt {
namespace {

using test::Read_All;
using test::TempDir;
using test::Write_All;

// Both sections are written even when empty, and the version comment always follows the root.
const char* kEmptyFile =
    "<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";

void setPub(TopicTables& t, int r, std::vector<std::pair<int, std::string>> cells)
{
    for (auto& [c, v] : cells)
        t.pub.setCell(r, c, v);
}

TEST(TopicTables, FreshTablesHave1024NumberedRowsAndTheColumnLayout)
{
    TopicTables t;
    // 1025 rows means row 0 is the header and rows 1 to 1024 hold topics; column 0 holds the row
    // number.
    EXPECT_EQ(t.pub.rows(), 1025);
    EXPECT_EQ(t.pub.cols(), 18);
    EXPECT_EQ(t.sub.rows(), 1025);
    EXPECT_EQ(t.sub.cols(), 15);
    EXPECT_EQ(t.pub.cell(1024, 0), "1024");
    EXPECT_EQ(t.sub.cell(1, 0), "1");
    const std::vector<int> pubHidden = {pub::IPAddress, pub::InputTemplate, pub::Channel,
                                        pub::Swap, pub::SwapWord};
    // A column counts as hidden exactly when it appears once in the expected list, so any extra
    // hidden column fails too.
    for (int c = 0; c < pub::Count; ++c)
        EXPECT_EQ(t.pub.isHidden(c), std::count(pubHidden.begin(), pubHidden.end(), c) == 1) << c;
    const std::vector<int> subHidden = {sub::Retained, sub::IPAddress, sub::Port, sub::EthType,
                                        sub::InputTemplate, sub::Swap, sub::SwapWord};
    for (int c = 0; c < sub::Count; ++c)
        EXPECT_EQ(t.sub.isHidden(c), std::count(subHidden.begin(), subHidden.end(), c) == 1) << c;
    EXPECT_EQ(t.pub.columnKind(pub::OnTimer), ColumnKind::CheckBox);
    EXPECT_EQ(t.pub.columnKind(pub::Template), ColumnKind::Suggest);
    EXPECT_EQ(t.pub.columnValues(pub::Template), std::vector<std::string>{"$VALUE$"});
    EXPECT_EQ(t.pub.columnValues(pub::DataType),
              (std::vector<std::string>{"Int", "Float", "String", "Base64"}));
    // Channel offers 65 choices, the last of which is "All".
    EXPECT_EQ(t.pub.columnValues(pub::Channel).size(), 65u);
    EXPECT_EQ(t.pub.columnValues(pub::Channel).back(), "All");
    EXPECT_EQ(t.sub.columnValues(sub::EthType), (std::vector<std::string>{"TCP", "UDP"}));
}

TEST(TopicTables, HeadersAndHintsComeFromTheMessageTable)
{
    shell::MessageTable m;
    m.Load_Default_Messages();
    TopicTables t;
    Set_Topic_Headers(t, m);
    EXPECT_EQ(t.pub.header(0), "N");
    EXPECT_EQ(t.pub.header(pub::Time), "Time(ms)");
    EXPECT_EQ(t.pub.header(pub::Mnemonic), "Mnemonic");
    EXPECT_EQ(t.sub.header(sub::EthType), "Type");
    auto ph = Publish_Hints(m);
    auto sh = Subscribe_Hints(m);
    // Hints skip column 0, so there are 17 for 18 publish columns and 14 for 15 subscribe columns,
    // and column c has its hint at index c - 1.
    ASSERT_EQ(ph.size(), 17u);
    ASSERT_EQ(sh.size(), 14u);
    EXPECT_EQ(ph[pub::Topic - 1], "Insert the MQTT Topic");
    EXPECT_EQ(ph[pub::Mnemonic - 1], "Description of MQTT Topic");
    EXPECT_EQ(sh[sub::Port - 1], "Insert the Port of Device Where to Send the Ethernet Message");
}

TEST(TopicFile, EmptyTablesSaveBothSectionsAndTheVersionComment)
{
    TopicTables t;
    // Publish row 1 is empty and subscribe row 1 holds only blanks, so nothing is saved even
    // though each table's row 2 has a topic.
    setPub(t, 2, {{pub::Topic, "below an empty row 1"}});
    t.sub.setCell(1, sub::Topic, "   "); // blanks only: empty
    t.sub.setCell(2, sub::Topic, "x");
    EXPECT_EQ(Topic_File_Xml(t), kEmptyFile);
}

TEST(TopicFile, SaveWritesUsedRowsByteExactInAttributeOrderUntrimmed)
{
    TopicTables t;
    setPub(t, 1, {{pub::Topic, " home/temp "}, {pub::Retained, "Y"}, {pub::QoS, "1"},
                  {pub::DataType, "Float"}, {pub::Dimension, "4"}, {pub::Position, "10"},
                  {pub::IPAddress, "10.0.0.1"}, {pub::InputTemplate, "in"},
                  {pub::Template, "{\"v\":$VALUE$}\r\nline2"}, {pub::OnChange, "Y"},
                  {pub::OnCMD, "N"}, {pub::OnTimer, "Y"}, {pub::Time, "1000"},
                  {pub::Channel, "5"}, {pub::Swap, "Y"}, {pub::SwapWord, "Y"},
                  {pub::Mnemonic, "T & <1>"}});
    setPub(t, 2, {{pub::Topic, "b"}});
    t.sub.setCell(1, sub::Topic, "cmd");
    t.sub.setCell(1, sub::Port, "502");
    t.sub.setCell(1, sub::EthType, "UDP");
    t.sub.setCell(1, sub::Mnemonic, "M");
    // The attribute order is fixed. Channel, Swap and SwapWord are never written. Subscribe rows
    // write Port and EthType instead of OnChange, OnCMD, OnTimer and Time. In values, quotes
    // become &quot;, CR LF becomes &#13;&#10;, & becomes &amp; and < becomes &lt;, while > stays
    // as it is.
    const std::string expected =
        "<MQTT_Set_Topic><MQTT_Publish>"
        "<row Topic=\" home/temp \" Retained=\"Y\" QoS=\"1\" DataType=\"Float\" Dimension=\"4\""
        " Position=\"10\" IPAddress=\"10.0.0.1\" InputTemplate=\"in\""
        " Template=\"{&quot;v&quot;:$VALUE$}&#13;&#10;line2\" OnChange=\"Y\" OnCMD=\"N\""
        " OnTimer=\"Y\" Time=\"1000\" Mnemonic=\"T &amp; &lt;1>\"/>"
        "<row Topic=\"b\" Retained=\"\" QoS=\"\" DataType=\"\" Dimension=\"\" Position=\"\""
        " IPAddress=\"\" InputTemplate=\"\" Template=\"\" OnChange=\"\" OnCMD=\"\" OnTimer=\"\""
        " Time=\"\" Mnemonic=\"\"/>"
        "</MQTT_Publish><MQTT_Subscribe>"
        "<row Topic=\"cmd\" Retained=\"\" QoS=\"\" DataType=\"\" Dimension=\"\" Position=\"\""
        " IPAddress=\"\" Port=\"502\" EthType=\"UDP\" InputTemplate=\"\" Template=\"\""
        " Mnemonic=\"M\"/>"
        "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
    EXPECT_EQ(Topic_File_Xml(t), expected);

    TempDir dir;
    // The file on disk holds the same bytes as Topic_File_Xml, with nothing added.
    Save_Topic_File(dir / "MQTT_Set_Topic.xml", t);
    EXPECT_EQ(Read_All(dir / "MQTT_Set_Topic.xml"), expected);
}

TEST(TopicFile, SaveLoadSaveIsIdenticalCarriesHiddenColumnsAndResetsChannelAndSwap)
{
    TopicTables t;
    for (int r = 1; r <= 3; ++r) {
        const std::string n = std::to_string(r);
        setPub(t, r, {{pub::Topic, "p" + n}, {pub::Retained, "N"}, {pub::QoS, "2"},
                      {pub::IPAddress, "ip" + n}, {pub::InputTemplate, "it\n" + n},
                      {pub::Template, "$VALUE$ "}, {pub::OnTimer, "Y"}, {pub::Time, "5"},
                      {pub::Channel, "All"}, {pub::Swap, "Y"}, {pub::SwapWord, "Y"},
                      {pub::Mnemonic, " m" + n}});
        t.sub.setCell(r, sub::Topic, "s" + n);
        t.sub.setCell(r, sub::Retained, "Y");
        t.sub.setCell(r, sub::IPAddress, "sip" + n);
        t.sub.setCell(r, sub::Port, "80" + n);
        t.sub.setCell(r, sub::EthType, "TCP");
        t.sub.setCell(r, sub::InputTemplate, "\t" + n);
        t.sub.setCell(r, sub::Swap, "Y");
        t.sub.setCell(r, sub::SwapWord, "Y");
    }
    const std::string first = Topic_File_Xml(t);
    TopicTables back;
    // Loading the saved text and saving again must reproduce it byte for byte.
    Load_Topic_Xml(first, back);
    EXPECT_EQ(Topic_File_Xml(back), first);

    for (int r = 1; r <= 3; ++r) {
        for (int c : Publish_Saved_Columns())
            EXPECT_EQ(back.pub.cell(r, c), t.pub.cell(r, c)) << r << "," << c;
        for (int c : Subscribe_Saved_Columns())
            EXPECT_EQ(back.sub.cell(r, c), t.sub.cell(r, c)) << r << "," << c;
        // Channel is not saved, so it reads back empty. Swap and SwapWord come back as "N"
        // whatever they held before.
        EXPECT_EQ(back.pub.cell(r, pub::Channel), "");
        EXPECT_EQ(back.pub.cell(r, pub::Swap), "N");
        EXPECT_EQ(back.pub.cell(r, pub::SwapWord), "N");
        EXPECT_EQ(back.sub.cell(r, sub::Swap), "N");
        EXPECT_EQ(back.sub.cell(r, sub::SwapWord), "N");
    }
    // Rows that the file did not fill stay empty, hidden columns included.
    EXPECT_EQ(back.pub.cell(4, pub::Swap), "");
    EXPECT_EQ(back.pub.cell(4, 0), "4");
}

TEST(TopicFile, OnlyRowsAboveTheFirstEmptyTopicAreSaved)
{
    TopicTables t;
    for (int r : {1, 2, 3, 5})
        setPub(t, r, {{pub::Topic, "t" + std::to_string(r)}, {pub::Mnemonic, "m"}});
    // Blanks and a tab count as an empty topic, so row 5 is never saved and only rows 1 to 3 come
    // back.
    setPub(t, 4, {{pub::Topic, " \t"}, {pub::Mnemonic, "lost"}});
    TopicTables back;
    Load_Topic_Xml(Topic_File_Xml(t), back);
    EXPECT_EQ(Used_Topic_Rows(back.pub), 3);
    EXPECT_EQ(back.pub.cell(3, pub::Topic), "t3");
    EXPECT_EQ(back.pub.cell(4, pub::Topic), "");
    EXPECT_EQ(back.pub.cell(5, pub::Topic), "");
}

TEST(TopicFile, LoadFillsMissingOptionalAttributesAsDocumented)
{
    TopicTables t;
    // Attributes are matched by name, so their order in the file does not matter and the unknown
    // Extra attribute is ignored.
    Load_Topic_Xml("<MQTT_Set_Topic><MQTT_Publish>"
                   "<row Mnemonic=\"m\" QoS=\"0\" Retained=\"N\" Topic=\"a\" Extra=\"x\"/>"
                   "</MQTT_Publish><MQTT_Subscribe>"
                   "<row Topic=\"s\" Retained=\"\" QoS=\"1\" Mnemonic=\"\"/>"
                   "</MQTT_Subscribe></MQTT_Set_Topic>",
                   t);
    struct Expect {
        int col;
        const char* text;
    };
    // Missing check-box columns and Swap and SwapWord read as "N"; every other missing column
    // reads as empty.
    const Expect pubExpect[] = {
        {pub::Topic, "a"},      {pub::Retained, "N"},  {pub::QoS, "0"},
        {pub::DataType, ""},    {pub::Dimension, ""},  {pub::Position, ""},
        {pub::IPAddress, ""},   {pub::InputTemplate, ""}, {pub::Template, ""},
        {pub::OnChange, "N"},   {pub::OnCMD, "N"},     {pub::OnTimer, "N"},
        {pub::Time, ""},        {pub::Channel, ""},    {pub::Swap, "N"},
        {pub::SwapWord, "N"},   {pub::Mnemonic, "m"},
    };
    for (const auto& e : pubExpect)
        EXPECT_EQ(t.pub.cell(1, e.col), e.text) << "publish column " << e.col;
    for (int c = sub::DataType; c <= sub::Template; ++c)
        EXPECT_EQ(t.sub.cell(1, c), "") << "subscribe column " << c;
    EXPECT_EQ(t.sub.cell(1, sub::Swap), "N");
    EXPECT_EQ(t.sub.cell(1, sub::SwapWord), "N");
    EXPECT_EQ(t.sub.cell(1, sub::QoS), "1");
}

TEST(TopicFile, LoadErrorsNameTheFaultAndKeepTheRowsReadBefore)
{
    const std::string okRow = "<row Topic=\"a\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\"/>";
    struct Case {
        std::string xml;
        std::string errorPart;
        int pubRowsKept;
    };
    // Each case gives the rows expected to survive, the ones completed before the fault. A missing
    // Retained in row 1 leaves none, and a missing Topic in row 3 leaves two.
    const Case cases[] = {
        {"<MQTT_Set_Topic><MQTT_Publish>", "is not valid XML", 0},
        {"<MQTT_Set_Topic><MQTT_Subscribe/></MQTT_Set_Topic>", "has no section MQTT_Publish", 0},
        {"<MQTT_Set_Topic><MQTT_Publish>" + okRow + "</MQTT_Publish></MQTT_Set_Topic>",
         "has no section MQTT_Subscribe", 1},
        {"<MQTT_Set_Topic><MQTT_Publish>" + okRow + okRow
             + "<row Retained=\"N\" QoS=\"0\" Mnemonic=\"m\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
         "Row 3 of MQTT_Publish in the file MQTT_Set_Topic.xml has no attribute Topic", 2},
        {"<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a\" QoS=\"0\" Mnemonic=\"m\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
         "Row 1 of MQTT_Publish in the file MQTT_Set_Topic.xml has no attribute Retained", 0},
        {"<MQTT_Set_Topic><MQTT_Publish>" + okRow
             + "<row Topic=\"a\" Retained=\"N\" Mnemonic=\"m\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
         "Row 2 of MQTT_Publish in the file MQTT_Set_Topic.xml has no attribute QoS", 1},
        {"<MQTT_Set_Topic><MQTT_Publish>" + okRow
             + "<row Topic=\"a\" Retained=\"N\" QoS=\"0\"/></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
         "Row 2 of MQTT_Publish in the file MQTT_Set_Topic.xml has no attribute Mnemonic", 1},
        {"<MQTT_Set_Topic><MQTT_Publish>" + okRow
             + "</MQTT_Publish><MQTT_Subscribe><row Topic=\"s\" Retained=\"N\" QoS=\"0\"/></MQTT_Subscribe></MQTT_Set_Topic>",
         "Row 1 of MQTT_Subscribe in the file MQTT_Set_Topic.xml has no attribute Mnemonic", 1},
        // A comment where a row is expected is a row without attributes.
        {"<MQTT_Set_Topic><MQTT_Publish>" + okRow
             + "<!--x--></MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>",
         "Row 2 of MQTT_Publish in the file MQTT_Set_Topic.xml has no attribute Topic", 1},
    };
    for (const auto& c : cases) {
        TopicTables t;
        try {
            Load_Topic_Xml(c.xml, t);
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos)
                << e.what() << " / " << c.xml;
        }
        EXPECT_EQ(Used_Topic_Rows(t.pub), c.pubRowsKept) << c.xml;
        // The faulty row is not half-filled.
        for (int col = 1; col < pub::Count; ++col)
            EXPECT_EQ(t.pub.cell(c.pubRowsKept + 1, col), "") << c.xml;
    }
}

TEST(TopicFile, MoreThan1024RowsKeepTheFirst1024)
{
    std::string xml = "<MQTT_Set_Topic><MQTT_Publish>";
    for (int i = 1; i <= 1500; ++i)
        xml += "<row Topic=\"t" + std::to_string(i) + "\" Retained=\"N\" QoS=\"0\" Mnemonic=\"\"/>";
    xml += "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>";
    TopicTables t;
    Load_Topic_Xml(xml, t);
    EXPECT_EQ(Used_Topic_Rows(t.pub), 1024);
    EXPECT_EQ(t.pub.cell(1024, pub::Topic), "t1024");
    TopicTables back;
    // Saving the full tables and loading them again still gives 1024 rows.
    Load_Topic_Xml(Topic_File_Xml(t), back);
    EXPECT_EQ(Used_Topic_Rows(back.pub), 1024);
}

TEST(TopicFile, MissingFileGivesEmptyTablesAndAReloadStartsFresh)
{
    TempDir dir;
    TopicTables t;
    t.pub.setCell(1, pub::Topic, "left from before");
    // The file does not exist, so the tables are cleared, including the topic left in them
    // beforehand, instead of an Error being thrown.
    Load_Topic_File(dir / "MQTT_Set_Topic.xml", t);
    EXPECT_EQ(t.pub.cell(1, pub::Topic), "");
    EXPECT_EQ(Topic_File_Xml(t), kEmptyFile);

    Write_All(dir / "MQTT_Set_Topic.xml", "not xml");
    // A file that exists but is not XML throws an Error.
    EXPECT_THROW(Load_Topic_File(dir / "MQTT_Set_Topic.xml", t), Error);
}

} // namespace
} // namespace fabrello::mqtt
