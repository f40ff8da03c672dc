/*
 * Tests AccessEditor, which applies user actions to the read and write grids: deleting, copying,
 * pasting and inserting rows, choosing a Data Type, loading from a workspace and saving. Each test
 * fills rows with goodRow. A RecordingPrompter both supplies scripted Yes/No answers and records
 * the texts shown. Copy sets a per-table flag that Paste in that table relies on, and Load clears
 * those flags. Save runs the data check first and then asks before writing if rows would be lost.
 */
#include "bacnet/AccessEditor.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fabrello::bacnet {
namespace {

using test::Read_All;
using test::TempDir;

const shell::MessageTable& messages()
{
    static shell::MessageTable m = [] {
        shell::MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return m;
}

// Each filled cell is within the ranges tested in AccessCheckTest, and Bit "0" keeps binary types
// valid too, so only the type and the name vary.
void goodRow(TextGrid& g, int r, const std::string& type, const std::string& name)
{
    g.setCell(r, col::Data_Type, type);
    g.setCell(r, col::Eng_Unit, "95");
    g.setCell(r, col::Position, "0");
    g.setCell(r, col::Bit, "0");
    g.setCell(r, col::Length, "1");
    g.setCell(r, col::Mnemonic, name);
}

TEST(AccessEditor, RowOperationsUseTheirOwnMessagesAndClipboardFlags)
{
    AccessEditor e;
    goodRow(e.tables.read, 1, "Analog Input", "a");
    goodRow(e.tables.read, 2, "Analog Input", "b");
    RecordingPrompter p;
    // The scripted Yes answers the delete confirmation whose text is checked below.
    p.answers = {Answer::Yes};
    EXPECT_TRUE(e.Delete_Row(AccessPage::Read, 1, p, messages()));
    // Deleting row 1 moves row 2 up into its place.
    EXPECT_EQ(e.tables.read.cell(1, col::Mnemonic), "b");
    EXPECT_EQ(p.texts(), std::vector<std::string>{"Are you sure to delete the Row number 1"});

    // Copying a read row sets only Do_Copy_Read. Pasting into the write table is therefore refused
    // with a message, while pasting into read row 5 works.
    e.Copy_Row(AccessPage::Read, 1);
    EXPECT_TRUE(e.Do_Copy_Read);
    EXPECT_FALSE(e.Do_Copy_Write);
    RecordingPrompter q;
    EXPECT_FALSE(e.Paste_Row(AccessPage::Write, 1, q, messages()));
    EXPECT_EQ(q.texts(), std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});
    EXPECT_TRUE(e.Paste_Row(AccessPage::Read, 5, q, messages()));
    EXPECT_EQ(e.tables.read.cell(5, col::Mnemonic), "b");

    // Inserting at row 1 pushes the other rows down and leaves row 1 blank, while column 0 still
    // shows the row number 1.
    e.Insert_Row(AccessPage::Read, 1);
    EXPECT_EQ(e.tables.read.cell(1, col::Data_Type), "");
    EXPECT_EQ(e.tables.read.cell(2, col::Mnemonic), "b");
    EXPECT_EQ(e.tables.read.cell(1, 0), "1");
}

TEST(AccessEditor, TypeChoiceSetsLengthOnlyInTheWriteTable)
{
    AccessEditor e;
    e.tables.read.setCell(1, col::Data_Type, "Large Analog Value");
    e.tables.write.setCell(1, col::Data_Type, "Large Analog Value");
    // Only the write table presets Length from the chosen type: Large Analog Value gives "8"
    // there, and the read cell stays blank.
    e.Data_Type_Chosen(AccessPage::Read, 1);
    e.Data_Type_Chosen(AccessPage::Write, 1);
    EXPECT_EQ(e.tables.read.cell(1, col::Length), "");
    EXPECT_EQ(e.tables.write.cell(1, col::Length), "8");
}

TEST(AccessEditor, LoadReadsTheWorkspaceFilesAndClearsTheFlags)
{
    TempDir dir;
    shell::Workspace ws;
    ws.Project_Dir = dir.path();
    ws.Set_Files();
    // A limit of 1 in ParGen halves the tables, so read has 1000 numbered rows plus row 0, which
    // makes 1001.
    test::Write_All(ws.ParGen_File,
                    "<Par_Gen><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par_Gen>");
    AccessEditor e;
    e.Do_Copy_Write = true;
    e.Load(ws);
    EXPECT_TRUE(e.tables.Desc_Lenght);
    EXPECT_EQ(e.tables.read.rows(), 1001);
    EXPECT_FALSE(e.Do_Copy_Write);
    EXPECT_EQ(e.NByte_IN, 1500);
}

TEST(AccessEditor, SaveChecksThenAsksAboutRowsThatWouldBeLost)
{
    const std::string writeQ =
        "[BACnet in Write] Rows after row 1 will not be saved, because the Data Type of the next row is empty. Save anyway?";
    struct Case {
        const char* name;
        bool breakCheck;
        bool gap;
        std::vector<Answer> answers;
        std::vector<std::string> texts;
        bool saved;
    };
    // breakCheck clears read row 1's Eng. Unit, so the check fails and Save asks nothing. gap
    // names write row 3 while row 2 is empty, which raises the question about lost rows; answering
    // No leaves no file written.
    const Case cases[] = {
        {"clean", false, false, {}, {}, true},
        {"check fails", true, true, {}, {"Error row 1!! [BACnet in Read] Eng. Unit must be between 0 and 65535"}, false},
        {"gap, No keeps the dialog open", false, true, {Answer::No}, {writeQ}, false},
        {"gap, Yes saves", false, true, {Answer::Yes}, {writeQ}, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto file = dir / "BACnet_Slave.xml";
        AccessEditor e;
        goodRow(e.tables.read, 1, "Analog Input", "a");
        goodRow(e.tables.write, 1, "Analog Out", "w");
        if (c.breakCheck)
            e.tables.read.setCell(1, col::Eng_Unit, "");
        if (c.gap)
            e.tables.write.setCell(3, col::Mnemonic, "orphan");
        RecordingPrompter p;
        p.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(e.Save(file, p, messages()), c.saved) << c.name;
        EXPECT_EQ(p.texts(), c.texts) << c.name;
        // The file exists only when Save returned true, and its content then equals
        // Access_File_Xml of the tables.
        EXPECT_EQ(std::filesystem::exists(file), c.saved) << c.name;
        if (c.saved) {
            EXPECT_EQ(Read_All(file), Access_File_Xml(e.tables)) << c.name;
        }
    }
}

} // namespace
} // namespace fabrello::bacnet
