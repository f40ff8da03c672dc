/*
 * Tests the topic editor's row operations and its save path against a RecordingPrompter, which
 * hands back the queued answers in order and records each box shown. Deleting asks first, and only
 * Yes deletes. Inserting or deleting at row 1024 empties that last row. Copy sets a flag for one
 * table and clears the other, and paste works only into the table that was copied. Load clears
 * both flags. Save runs the checks first, then asks about rows that would be lost below an empty
 * topic, and records where it stopped.
 */
#include "mqtt/TopicEditor.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace fabrello::mqtt {
namespace {

using test::Read_All;
using test::TempDir;

// Loaded once and shared, as in the check tests.
const shell::MessageTable& messages()
{
    static shell::MessageTable m = [] {
        shell::MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return m;
}

// String with dimension 10 and position 0 passes the checks, so only the cases' own edits can make
// a save fail.
void usedPub(TopicEditor& e, int r, const std::string& topic)
{
    e.tables.pub.setCell(r, pub::Topic, topic);
    e.tables.pub.setCell(r, pub::DataType, "String");
    e.tables.pub.setCell(r, pub::Dimension, "10");
    e.tables.pub.setCell(r, pub::Position, "0");
}

TEST(TopicEditor, DeleteAsksWithTheRowNumberAndOnlyYesDeletes)
{
    TopicEditor e;
    usedPub(e, 1, "a");
    usedPub(e, 2, "b");
    RecordingPrompter p;
    // Answers are used up in order: the first Delete_Row gets No and the second gets Yes.
    p.answers = {Answer::No, Answer::Yes};
    EXPECT_FALSE(e.Delete_Row(TopicPage::Publish, 1, p, messages()));
    EXPECT_EQ(e.tables.pub.cell(1, pub::Topic), "a");
    EXPECT_TRUE(e.Delete_Row(TopicPage::Publish, 1, p, messages()));
    // Row 2 moves up into row 1, while column 0 keeps showing the number "1".
    EXPECT_EQ(e.tables.pub.cell(1, pub::Topic), "b");
    EXPECT_EQ(e.tables.pub.cell(1, 0), "1");
    ASSERT_EQ(p.shown.size(), 2u);
    EXPECT_EQ(p.shown[0].text, "Are you sure to delete the Row number 1");
    EXPECT_EQ(p.shown[0].buttons, BoxButtons::YesNo);
}

TEST(TopicEditor, InsertAndDeleteOnTheLastRowEmptyIt)
{
    TopicEditor e;
    // Row 1024 is the last row, so nothing can shift into it. Both insert and delete leave it
    // empty, and its number stays 1024.
    e.tables.sub.setCell(1024, sub::Topic, "last");
    e.Insert_Row(TopicPage::Subscribe, 1024);
    EXPECT_EQ(e.tables.sub.cell(1024, sub::Topic), "");
    e.tables.sub.setCell(1024, sub::Topic, "last");
    RecordingPrompter p;
    p.answers = {Answer::Yes};
    e.Delete_Row(TopicPage::Subscribe, 1024, p, messages());
    EXPECT_EQ(e.tables.sub.cell(1024, sub::Topic), "");
    EXPECT_EQ(e.tables.sub.cell(1024, 0), "1024");
}

TEST(TopicEditor, PasteAcceptsOnlyARowCopiedFromTheSameTable)
{
    TopicEditor e;
    usedPub(e, 1, "a");
    e.tables.pub.setCell(1, pub::IPAddress, "hidden");
    RecordingPrompter p;
    // The text the prompter must show for each refused paste; it appears twice below, once for the
    // missing copy and once for the wrong table.
    const std::string m1702 = "Error!!! Copy a valid row before Paste it";

    EXPECT_FALSE(e.Paste_Row(TopicPage::Publish, 3, p, messages())); // nothing copied yet
    e.Copy_Row(TopicPage::Publish, 1);
    EXPECT_TRUE(e.Do_Copy_Pub);
    EXPECT_FALSE(e.Do_Copy_Sub);
    EXPECT_FALSE(e.Paste_Row(TopicPage::Subscribe, 1, p, messages()));
    EXPECT_TRUE(e.Paste_Row(TopicPage::Publish, 3, p, messages()));
    // Paste carries hidden columns too, not just the visible ones.
    EXPECT_EQ(e.tables.pub.cell(3, pub::IPAddress), "hidden");
    EXPECT_EQ(p.texts(), (std::vector<std::string>{m1702, m1702}));

    e.tables.sub.setCell(1, sub::Topic, "s");
    // Copying from Subscribe clears the Publish flag, so only one table can be pasted into at a
    // time.
    e.Copy_Row(TopicPage::Subscribe, 1);
    EXPECT_FALSE(e.Do_Copy_Pub);
    EXPECT_TRUE(e.Do_Copy_Sub);
    EXPECT_TRUE(e.Paste_Row(TopicPage::Subscribe, 2, p, messages()));
    EXPECT_EQ(e.tables.sub.cell(2, sub::Topic), "s");
}

TEST(TopicEditor, LoadClearsTheCopyFlags)
{
    TempDir dir;
    TopicEditor e;
    e.Copy_Row(TopicPage::Publish, 1);
    // The file was never written in the fresh temporary directory. Load still clears both copy
    // flags and sets Byte_IN and Byte_OUT to 1440.
    e.Load(dir / "MQTT_Set_Topic.xml");
    EXPECT_FALSE(e.Do_Copy_Pub);
    EXPECT_FALSE(e.Do_Copy_Sub);
    EXPECT_EQ(e.Byte_IN, 1440);
    EXPECT_EQ(e.Byte_OUT, 1440);
}

TEST(TopicEditor, SaveRunsTheChecksThenAsksAboutRowsThatWouldBeLost)
{
    struct Case {
        const char* name;
        bool breakCheck;
        bool rowBelowGap;     // publish row 3 used below an empty row 2
        bool subRowBelowGap;  // subscribe row 2 used below an empty row 1
        std::vector<Answer> answers;
        std::vector<std::string> texts;
        bool saved;
        const char* stoppedAt; // "" or the page ("pub"/"sub") and row the dialog shows
    };
    // The row named is the last one that would be saved. The publish gap at row 2 gives row 1, and
    // the subscribe gap at row 1 gives row 0.
    const std::string pubQ =
        "[MQTT Publish] Rows after row 1 will not be saved, because the Topic of the next row is empty. Save anyway?";
    const std::string subQ =
        "[MQTT Subscribe] Rows after row 0 will not be saved, because the Topic of the next row is empty. Save anyway?";
    // A failing check shows its error and never reaches the gap question. A No answer leaves no
    // file. Stopped_At names the first row left out: pub 2 or sub 1, or pub 1 for the failed
    // check.
    const Case cases[] = {
        {"clean", false, false, false, {}, {}, true, ""},
        {"check fails first", true, true, false, {}, {"Error row 1!! [MQTT Publish] Data Type must be selected"}, false, "pub 1"},
        {"gap, answer No", false, true, false, {Answer::No}, {pubQ}, false, "pub 2"},
        {"gap, answer Yes", false, true, false, {Answer::Yes}, {pubQ}, true, ""},
        {"gaps in both, Yes then No", false, true, true, {Answer::Yes, Answer::No}, {pubQ, subQ}, false, "sub 1"},
        {"gaps in both, Yes twice", false, true, true, {Answer::Yes, Answer::Yes}, {pubQ, subQ}, true, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto file = dir / "MQTT_Set_Topic.xml";
        TopicEditor e;
        usedPub(e, 1, "a");
        if (c.breakCheck)
            e.tables.pub.setCell(1, pub::DataType, "");
        if (c.rowBelowGap)
            usedPub(e, 3, "c");
        if (c.subRowBelowGap)
            e.tables.sub.setCell(2, sub::Topic, "s");
        RecordingPrompter p;
        p.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(e.Save(file, p, messages()), c.saved) << c.name;
        EXPECT_EQ(p.texts(), c.texts) << c.name;
        EXPECT_EQ(std::filesystem::exists(file), c.saved) << c.name;
        std::string stopped;
        if (e.Stopped_At)
            stopped = std::string(e.Stopped_At->page == TopicPage::Publish ? "pub " : "sub ")
                      + std::to_string(e.Stopped_At->row);
        EXPECT_EQ(stopped, c.stoppedAt) << c.name;
        if (c.saved) {
            // What gets saved is Topic_File_Xml of the tables, which drops the rows below a gap
            // even though the tables keep them.
            EXPECT_EQ(Read_All(file), Topic_File_Xml(e.tables)) << c.name;
        }
        // The tables are never changed by saving or refusing to save.
        EXPECT_EQ(e.tables.pub.cell(3, pub::Topic), c.rowBelowGap ? "c" : "") << c.name;
    }
}

} // namespace
} // namespace fabrello::mqtt
