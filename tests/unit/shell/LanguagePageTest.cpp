// The language page: list, paging, slots and the change of language.
#include "shell/LanguagePage.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace fabrello::shell;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Each test writes .lng files into its own temporary folder. The messages start as the built-in
// English texts, and show renders page p from the current messages and that folder.
class LanguagePageTest : public ::testing::Test {
protected:
    TempDir dir;
    MessageTable messages;
    LanguagePage page;
    void SetUp() override { messages.Load_Default_Messages(); }
    // An empty text still makes a file that qualifies for the list.
    void lng(const std::string& name, const std::string& text = "")
    {
        Write_All(dir / (name + ".lng"), text);
    }
    LangPageView show(int p) const { return page.Update_Lang_Page(p, messages, dir.path()); }
};

// The list keeps only regular, writable files whose name ends in lowercase ".lng" and has a name
// before it. It is sorted ignoring case, so "deutsch" comes before "English".
TEST_F(LanguagePageTest, ListHoldsWritableLngFilesSortedIgnoringCase)
{
    lng("deutsch");
    lng("English");
    lng("Italiano");
    lng("Espanol");
    Write_All(dir / "Francais.LNG", "");    // not ".lng": could not be loaded by its name
    Write_All(dir / "Readme.txt", "");
    Write_All(dir / ".lng", "");            // no name before the extension
    fs::create_directory(dir / "Folder.lng");
    lng("Locked");
    // Removing every write bit makes Locked.lng read-only, so it must be left out.
    fs::permissions(dir / "Locked.lng", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    page.Show_Page = 3;
    page.Create_Lang_List(dir.path());
    EXPECT_EQ(page.SL_Languages,
              (std::vector<std::string>{"deutsch.lng", "English.lng", "Espanol.lng", "Italiano.lng"}));
    // Building the list resets Show_Page from 3 back to 1.
    EXPECT_EQ(page.Show_Page, 1);
}

// There are six slots per page, so seven files make two pages (7 / 6 rounded up), and page 2 holds
// only "G".
TEST_F(LanguagePageTest, SevenFilesMakeTwoPages)
{
    for (const char* n : {"A", "B", "C", "D", "E", "F", "G"})
        lng(n);
    // Form_Show builds the list and records the language named in the header.
    page.Form_Show("English", dir.path());
    EXPECT_EQ(page.Pages(), 2);

    LangPageView v = show(1);
    EXPECT_EQ(v.L_Sel_Lang, "Selected Language : English");
    EXPECT_EQ(v.L_Page_Lang, "Page 1 / 2");
    EXPECT_FALSE(v.Btn_Prev_Visible);
    EXPECT_TRUE(v.Btn_Next_Visible);
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(v.slots[size_t(k)].visible);
        EXPECT_EQ(v.slots[size_t(k)].label, std::string(1, char('A' + k)));
    }

    // Next and previous are clamped to pages 1 to Pages(): a second next stays on 2, and a second
    // previous stays on 1.
    page.Btn_NextClick(true);
    EXPECT_EQ(page.Show_Page, 2);
    page.Btn_NextClick(true); // no third page
    EXPECT_EQ(page.Show_Page, 2);
    v = show(page.Show_Page);
    EXPECT_EQ(v.L_Page_Lang, "Page 2 / 2");
    EXPECT_TRUE(v.Btn_Prev_Visible);
    EXPECT_FALSE(v.Btn_Next_Visible);
    EXPECT_TRUE(v.slots[0].visible);
    EXPECT_EQ(v.slots[0].label, "G");
    for (int k = 1; k < 6; ++k)
        EXPECT_FALSE(v.slots[size_t(k)].visible);
    // Slots count from 1 on the current Show_Page: slot 1 of page 2 is the seventh file. A hidden
    // slot or one past 6 gives "".
    EXPECT_EQ(page.Slot_Language(1), "G");
    EXPECT_EQ(page.Slot_Language(2), ""); // hidden slot
    EXPECT_EQ(page.Slot_Language(7), "");

    page.Btn_NextClick(false);
    page.Btn_NextClick(false); // no page 0
    EXPECT_EQ(page.Show_Page, 1);
    // Back on page 1, slot 6 is the sixth file.
    EXPECT_EQ(page.Slot_Language(6), "F");

    // Pages outside the list show no slot.
    for (int p : {0, -1, 3})
        for (const auto& s : show(p).slots)
            EXPECT_FALSE(s.visible) << p;
}

TEST_F(LanguagePageTest, NoFilesShowPageOneOfZeroAndNoSlot)
{
    page.Form_Show("English", dir.path());
    LangPageView v = show(1);
    // Pages() is 0 here, yet the counter still starts at page 1.
    EXPECT_EQ(v.L_Page_Lang, "Page 1 / 0");
    EXPECT_FALSE(v.Btn_Prev_Visible);
    EXPECT_TRUE(v.Btn_Next_Visible); // shown because 1 is not the last page (0), but it goes nowhere
    for (const auto& s : v.slots)
        EXPECT_FALSE(s.visible);
    page.Btn_NextClick(true);
    // With zero pages, next has nowhere to go and the page stays 1.
    EXPECT_EQ(page.Show_Page, 1);
    EXPECT_EQ(page.Slot_Language(1), "");
}

// The counter is built as text 305 + page + text 306 + pages, and the header as text 304 +
// language, both when rendered. The pilcrows keep the blanks in "Seite " and " von ".
TEST_F(LanguagePageTest, CounterUsesTheCurrentTexts)
{
    lng("A");
    messages.Apply_Language_Text("STR 305 = \xC2\xB6Seite \xC2\xB6\nSTR 306 = \xC2\xB6 von \xC2\xB6\n"
                                 "STR 304 = \xC2\xB6Sprache: \xC2\xB6");
    page.Form_Show("Deutsch", dir.path());
    LangPageView v = show(1);
    EXPECT_EQ(v.L_Page_Lang, "Seite 1 von 1");
    EXPECT_EQ(v.L_Sel_Lang, "Sprache: Deutsch");
    // A single page hides both buttons.
    EXPECT_FALSE(v.Btn_Prev_Visible);
    EXPECT_FALSE(v.Btn_Next_Visible);
}

// A slot's picture is <name>.bmp beside the file if it exists, otherwise DefaultFlag.bmp if that
// exists, otherwise empty. The label is shown in every case.
TEST_F(LanguagePageTest, PictureIsOwnFlagElseDefaultFlagElseNone)
{
    lng("Deutsch");
    lng("English");
    Write_All(dir / "Deutsch.bmp", "BM");
    page.Form_Show("English", dir.path());
    LangPageView v = show(1);
    EXPECT_EQ(v.slots[0].picture, dir / "Deutsch.bmp");
    EXPECT_TRUE(v.slots[1].picture.empty());
    EXPECT_TRUE(v.slots[1].visible); // the label stays
    EXPECT_EQ(v.slots[1].label, "English");

    Write_All(dir / "DefaultFlag.bmp", "BM");
    // DefaultFlag.bmp is written after Form_Show and still appears, so pictures are looked up at
    // render time.
    v = show(1);
    EXPECT_EQ(v.slots[1].picture, dir / "DefaultFlag.bmp");
}

TEST_F(LanguagePageTest, ChoosingALanguageLoadsItButKeepsTheSetting)
{
    lng("A", "STR 0 = A0\nSTR 1 = A1\nSTR 304 = \xC2\xB6" "A-Sel: \xC2\xB6\n");
    lng("B", "STR 1 = B1\n");
    std::string language = "A";
    messages.Load_Language(dir.path(), language);
    page.Form_Show(language, dir.path());

    const std::string chosen = page.Slot_Language(2);
    ASSERT_EQ(chosen, "B");
    // The question is built from texts 316, 317 and 318 of whatever table is passed. The defaults
    // are loaded just for it, then language A is restored.
    messages.Load_Default_Messages();
    EXPECT_EQ(page.Change_Question(chosen, messages), "Do you want to change the Language from A to B?");
    messages.Load_Language(dir.path(), language);

    // Apply_Choice loads the chosen file into messages and sets Language_In_Use, but leaves the
    // caller's language string alone.
    page.Apply_Choice(chosen, messages, language, dir.path());
    EXPECT_EQ(page.Language_In_Use, "B");
    EXPECT_EQ(language, "A"); // stored only when the options dialog ends with OK
    EXPECT_EQ(messages[1], "B1");
    // B.lng has no entry 0. The built-in English text shows, so loading B starts again from the
    // defaults rather than from A.
    EXPECT_EQ(messages[0], "Begin"); // B lacks it: English, not A's text
    EXPECT_EQ(page.Sel_Lang_Text(messages), "Selected Language : B");
}

TEST_F(LanguagePageTest, ChoosingALanguageWhoseFileVanishedShowsEnglish)
{
    lng("B", "STR 1 = B1\n");
    std::string language = "English";
    page.Form_Show(language, dir.path());
    const std::string chosen = page.Slot_Language(1);
    fs::remove(dir / "B.lng");
    // B.lng was deleted after it was listed. Language_In_Use still becomes "B", but entry 1 shows
    // its built-in English text.
    page.Apply_Choice(chosen, messages, language, dir.path());
    EXPECT_EQ(page.Language_In_Use, "B");
    EXPECT_EQ(language, "English");
    EXPECT_EQ(messages[1], "Step 1");
}

} // namespace
