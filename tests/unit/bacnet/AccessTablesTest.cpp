/*
 * Tests the AccessTables layout and the BACnet_Slave.xml format. It covers grid sizes, the hidden
 * column, pick lists and headers, the byte-exact saved text, load errors, the
 * BACnet_Desc_Chars_Limit setting in ParGen.xml, the read API and the write-table Length preset.
 * Helpers fill rows by column position and build files with any number of rows. Saving writes rows
 * in order up to the first row whose Data Type is blank, and loading rebuilds the grids so that
 * save, load and save again gives the same bytes.
 */
#include "bacnet/AccessTables.h"

#include "base/Error.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fabrello::bacnet {
namespace {

using test::Read_All;
using test::TempDir;
using test::Write_All;

// Cells go to columns 1 onward in the order Data Type, Eng. Unit, Position, Bit, Length, Swap,
// Mnemonic. Column 0 holds the row number.
void setRow(TextGrid& g, int r, std::vector<std::string> cells)
{
    for (size_t i = 0; i < cells.size(); ++i)
        g.setCell(r, int(i) + 1, cells[i]);
}

// Position and Mnemonic carry i so that rows differ. For example, rowXml(3) gives Position="3" and
// Mnemonic="m3".
std::string rowXml(int i)
{
    return "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"" + std::to_string(i)
           + "\" Bit=\"\" Length=\"1\" Swap=\"N\" Mnemonic=\"m" + std::to_string(i) + "\"/>";
}

// The trailing version comment matches what a save writes, so a file built here compares directly
// with saved output.
std::string fileWith(int readRows, int writeRows)
{
    std::string x = "<BACnet_to_Modbus><BACnet_in_Read>";
    for (int i = 1; i <= readRows; ++i)
        x += rowXml(i);
    x += "</BACnet_in_Read><BACnet_in_Write>";
    for (int i = 1; i <= writeRows; ++i)
        x += rowXml(i);
    return x + "</BACnet_in_Write></BACnet_to_Modbus><!--SW_VERSION = 1.000-->";
}

TEST(AccessTables, LayoutListsAndHeaders)
{
    AccessTables t;
    // Column 0 numbers the rows up to 2000. Read offers 13 types and write 10, Position lists 1500
    // values from 0 to 1499, and Bit lists 8.
    EXPECT_EQ(t.read.rows(), 2001);
    EXPECT_EQ(t.write.cols(), 8);
    EXPECT_EQ(t.read.cell(2000, 0), "2000");
    for (int c = 0; c < col::Count; ++c) {
        EXPECT_EQ(t.read.isHidden(c), c == col::Swap) << c;
        EXPECT_EQ(t.write.isHidden(c), c == col::Swap) << c;
    }
    EXPECT_EQ(t.read.columnValues(col::Data_Type).size(), 13u);
    EXPECT_EQ(t.read.columnValues(col::Data_Type).back(), "Accumulator");
    EXPECT_EQ(t.write.columnValues(col::Data_Type).size(), 10u);
    EXPECT_EQ(t.write.columnValues(col::Data_Type)[7], "Multi State Output");
    EXPECT_EQ(t.read.columnValues(col::Position).size(), 1500u);
    EXPECT_EQ(t.read.columnValues(col::Position).back(), "1499");
    EXPECT_EQ(t.read.columnValues(col::Bit).size(), 8u);

    shell::MessageTable m;
    m.Load_Default_Messages();
    Set_Access_Headers(t, m);
    EXPECT_EQ(t.read.header(col::Eng_Unit), "Eng. Unit");
    EXPECT_EQ(t.write.header(col::Bit), "Start Bit");
    EXPECT_EQ(t.write.header(0), "N");
}

TEST(AccessFile, SaveIsByteExactUntrimmedAndStopsAtTheFirstEmptyDataType)
{
    AccessTables t;
    // Empty tables still produce both sections, as self-closing elements.
    EXPECT_EQ(Access_File_Xml(t), "<BACnet_to_Modbus><BACnet_in_Read/><BACnet_in_Write/>"
                                  "</BACnet_to_Modbus><!--SW_VERSION = 1.000-->");
    setRow(t.read, 1, {"Analog Input", "62", "10", "", "2", "Y", " Temp \"1\" "});
    setRow(t.read, 2, {"Binary Input", "95", "12", "3", "", "", "B"});
    // Row 3's Data Type is only spaces and counts as empty, so row 4 is not saved. Other cells are
    // written untrimmed, with quotes escaped as &quot;.
    setRow(t.read, 3, {"   ", "1", "1", "1", "1", "N", "gap"});
    setRow(t.read, 4, {"Analog Value", "1", "1", "", "1", "N", "lost"});
    setRow(t.write, 1, {"Analog Out", "", "", "", "4", "N", ""});
    const std::string expected =
        "<BACnet_to_Modbus><BACnet_in_Read>"
        "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"10\" Bit=\"\" Length=\"2\""
        " Swap=\"Y\" Mnemonic=\" Temp &quot;1&quot; \"/>"
        "<row Data_Type=\"Binary Input\" Eng_Unit=\"95\" Position=\"12\" Bit=\"3\" Length=\"\""
        " Swap=\"\" Mnemonic=\"B\"/>"
        "</BACnet_in_Read><BACnet_in_Write>"
        "<row Data_Type=\"Analog Out\" Eng_Unit=\"\" Position=\"\" Bit=\"\" Length=\"4\""
        " Swap=\"N\" Mnemonic=\"\"/>"
        "</BACnet_in_Write></BACnet_to_Modbus><!--SW_VERSION = 1.000-->";
    EXPECT_EQ(Access_File_Xml(t), expected);

    TempDir dir;
    Save_Access_File(dir / "BACnet_Slave.xml", t);
    EXPECT_EQ(Read_All(dir / "BACnet_Slave.xml"), expected);

    // save -> load -> save gives the same bytes; the hidden Swap is carried.
    AccessTables back;
    // No ParGen.xml was written in dir, and loading goes ahead without it.
    Load_Access_Tables(dir / "ParGen.xml", dir / "BACnet_Slave.xml", back);
    EXPECT_EQ(back.read.cell(1, col::Swap), "Y");
    EXPECT_EQ(back.read.cell(1, col::Mnemonic), " Temp \"1\" ");
    EXPECT_EQ(Access_File_Xml(back), expected);
}

TEST(AccessFile, MissingSwapLoadsAsNAndIsSavedBackAsN)
{
    AccessTables t;
    // Attributes are matched by name in any order, the unknown Other is ignored, and the missing
    // Swap loads as "N".
    Load_Access_Xml("<BACnet_to_Modbus><BACnet_in_Read>"
                    "<row Mnemonic=\"m\" Length=\"1\" Bit=\"\" Position=\"0\" Eng_Unit=\"1\""
                    " Data_Type=\"Analog Input\" Other=\"x\"/>"
                    "</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus>",
                    t);
    EXPECT_EQ(t.read.cell(1, col::Swap), "N");
    EXPECT_NE(Access_File_Xml(t).find("Length=\"1\" Swap=\"N\" Mnemonic=\"m\""), std::string::npos);
}

TEST(AccessFile, LoadErrorsNameTheFaultAndKeepTheRowsReadBefore)
{
    struct Case {
        std::string xml;
        std::string errorPart;
        int readKept;
        int writeKept;
    };
    // Each case also gives how many read and write rows must remain loaded after the error.
    std::vector<Case> cases = {
        {"<BACnet_to_Modbus><BACnet_in_Read>", "is not valid XML", 0, 0},
        {"<BACnet_to_Modbus><BACnet_in_Write/></BACnet_to_Modbus>", "has no section BACnet_in_Read", 0, 0},
        {"<BACnet_to_Modbus><BACnet_in_Read>" + rowXml(1) + "</BACnet_in_Read></BACnet_to_Modbus>",
         "has no section BACnet_in_Write", 1, 0},
    };
    // For each required attribute, this drops it from a copy of rowXml(3). It finds the space
    // before the name and the quote that closes the value, then erases everything from the space
    // through that quote. Placed after one good write row, the copy becomes row 2 of
    // BACnet_in_Write.
    for (const char* attr : {"Data_Type", "Eng_Unit", "Position", "Bit", "Length", "Mnemonic"}) {
        std::string bad = rowXml(3);
        const size_t at = bad.find(std::string(" ") + attr + "=");
        const size_t end = bad.find('"', bad.find('"', at) + 1);
        bad.erase(at, end - at + 1);
        cases.push_back({"<BACnet_to_Modbus><BACnet_in_Read>" + rowXml(1) + rowXml(2)
                             + "</BACnet_in_Read><BACnet_in_Write>" + rowXml(1) + bad
                             + "</BACnet_in_Write></BACnet_to_Modbus>",
                         std::string("Row 2 of BACnet_in_Write in the file BACnet_Slave.xml has no attribute ") + attr, 2, 1});
    }
    for (const auto& c : cases) {
        AccessTables t;
        try {
            Load_Access_Xml(c.xml, t);
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos)
                << e.what() << " / " << c.errorPart;
        }
        // Rows loaded before the fault stay in place, and the next row is blank in every data
        // column.
        EXPECT_EQ(Used_Access_Rows(t.read), c.readKept) << c.errorPart;
        EXPECT_EQ(Used_Access_Rows(t.write), c.writeKept) << c.errorPart;
        for (int col = 1; col < col::Count; ++col)
            EXPECT_EQ(t.write.cell(c.writeKept + 1, col), "") << c.errorPart;
    }
}

TEST(AccessFile, DescCharsLimitHalvesTheTablesAndCutsLongSections)
{
    struct Case {
        const char* parGen; // nullptr: no ParGen.xml
        bool descLenght;
        int rows;
    };
    // Only the exact text "1" turns the limit on. "0", a leading space or a missing element leave
    // 2000 rows. With the limit on, the 1200 read rows in the file are cut to 1000.
    const Case cases[] = {
        {nullptr, false, 2000},
        {"<Par_Gen><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>", true, 1000},
        {"<Par_Gen><BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit></Par_Gen>", false, 2000},
        {"<Par_Gen><BACnet_Desc_Chars_Limit> 1</BACnet_Desc_Chars_Limit></Par_Gen>", false, 2000},
        {"<Par_Gen><Other>1</Other></Par_Gen>", false, 2000},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.parGen)
            Write_All(dir / "ParGen.xml", c.parGen);
        Write_All(dir / "BACnet_Slave.xml", fileWith(1200, 3));
        AccessTables t;
        Load_Access_Tables(dir / "ParGen.xml", dir / "BACnet_Slave.xml", t);
        EXPECT_EQ(t.Desc_Lenght, c.descLenght) << (c.parGen ? c.parGen : "none");
        EXPECT_EQ(t.read.rows(), c.rows + 1);
        EXPECT_EQ(t.write.rows(), c.rows + 1);
        EXPECT_EQ(Used_Access_Rows(t.read), std::min(c.rows, 1200));
        EXPECT_EQ(Used_Access_Rows(t.write), 3);
        EXPECT_EQ(t.read.cell(c.rows, 0), std::to_string(c.rows));
    }

    TempDir dir;
    // A ParGen.xml that is not valid XML throws Error, unlike one that is absent.
    Write_All(dir / "ParGen.xml", "<Par_Gen><broken");
    AccessTables t;
    EXPECT_THROW(Load_Access_Tables(dir / "ParGen.xml", dir / "BACnet_Slave.xml", t), Error);
}

TEST(AccessFile, ReadApiGivesTheUsedRowsAsTheyStand)
{
    AccessTables t;
    setRow(t.write, 1, {"Binary Out", "95", "3", "7", "1", "N", "Pump"});
    // Row 3 follows the empty row 2, so it is not returned.
    setRow(t.write, 3, {"Analog Out", "1", "1", "", "1", "N", "after a gap"});
    auto objects = Used_Access_Objects(t.write);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].Data_Type, "Binary Out");
    EXPECT_EQ(objects[0].Eng_Unit, "95");
    EXPECT_EQ(objects[0].Bit, "7");
    EXPECT_EQ(objects[0].Mnemonic, "Pump");
    EXPECT_TRUE(Used_Access_Objects(t.read).empty());
}

TEST(AccessTables, LengthPresetOfTheWriteTable)
{
    // Here the type matches regardless of case ("large analog value" gives 8), unlike the check. A
    // read type or a blank type leaves Length unchanged.
    const struct {
        const char* type;
        const char* length; // nullptr: unchanged
    } cases[] = {
        {"Analog Out", "4"},         {"Analog Value", "4"},       {"Positive Integer Value", "4"},
        {"Integer Value", "4"},      {"Multi State Output", "4"}, {"Multi State Value", "4"},
        {"Large Analog Value", "8"}, {"large analog value", "8"}, {"Binary Out", "1"},
        {"Binary Value", "1"},       {"Access Door", "1"},        {"Analog Input", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        AccessTables t;
        t.write.setCell(1, col::Data_Type, c.type);
        // "keep" marks the cell so that an untouched Length can be told apart from a preset one.
        t.write.setCell(1, col::Length, "keep");
        Write_Data_Type_Chosen(t.write, 1);
        EXPECT_EQ(t.write.cell(1, col::Length), c.length ? c.length : "keep") << c.type;
    }
}

} // namespace
} // namespace fabrello::bacnet
