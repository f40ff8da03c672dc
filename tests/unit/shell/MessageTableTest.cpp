// The built-in English texts and the language-file reader.
#include "shell/MessageTable.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using fabrello::shell::MessageTable;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// In language files, pilcrows mark where a text starts and ends, so its leading and trailing
// blanks are kept.
const std::string P = "\xC2\xB6"; // pilcrow in UTF-8

// A fresh table loaded with the built-in English texts, used as the baseline in most tests.
MessageTable defaults()
{
    MessageTable t;
    t.Load_Default_Messages();
    return t;
}

// ---- built-in texts -------------------------------------------------------

TEST(DefaultMessages, RepresentativeTextsOfEveryBlockAreExact)
{
    // The table holds 2100 entries, indices 0 to 2099. The samples are spread across the blocks
    // and must match byte for byte, including trailing blanks such as those of entries 9, 11, 304
    // and 305.
    const MessageTable t = defaults();
    ASSERT_EQ(t.size(), 2100);
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "Begin"},
        {9, "None Configuration Opened "},
        {11, "Opened Configuration of the Converter : "},
        {37, "Create the GSD File for PROFIBUS"},
        {105, "Error! Name project is not valid"},
        {106, "Error! Name project is not valid because directory already exists"},
        {107, "Error! Name Project is not valid"},
        {202, "List of Avaliable Configurations"},
        {304, "Selected Language : "},
        {305, "Page "},
        {306, " / "},
        {316, "Do you want to change the Language from "},
        {317, " to "},
        {318, "?"},
        {406, "Modbus TCP Slave"},
        {438, "MQTT "},
        {442, "Insert the Port of MQTT server (default 1883, default with TLS 883)"},
        {506, "Insert the Pasword for the Client Certificate"},
        {545, "Error NTP!! Poll Time must be between 0 and 10000000 seconds"},
        {546, "PROFINET"},
        {658, "BACnet Slave"},
        {751, "PROFIBUS"},
        {915, "Firmware + Configuration"},
        {933, "Enable or disable the possibility to read back the Firmware/Configuration"},
        {937, "Error!!! Check the Ip Address"},
        {1026, "Error!! Device ID must be between 0 and 4294967296"},
        {1124, "Bit Start"},
        {1127, "Error!! Variable already inserted in EEP"},
        {1213, "EEP"},
        {1227, "Do you really want to remove the selected EEP and all its Variables?"},
        {1230, "Do You really want to remove the variables for this EEP?"},
        {1231, "Error!! Insert or select one EnOcean Device"},
        {1414, "N"},
        {1423, "Are you sure to delete the Row number "},
        {1451, "Error row "},
        {1456, "!! [MQTT Publish] Position must be beetween 0 and "},
        {1489, "!! [MQTT Publish] Time(ms) must be between 1 and 1000000000"},
        {1498, "Enable/Disabel the Possibility to Swap the Word for Modbus Register"},
        {1601, "Set Template"},
        {1606, "Description of Keyword"},
        {1702, "Error!!! Copy a valid row before Paste it"},
        {1704, "Error! Please set the Set Communication Parameter before to create the GSD file"},
        {1811, "File already exists! Do you want to overwrite the file?"},
        {1918, "Eng. Unit"},
        {1931, "Mnemonic"},
        {1934, "!! [BACnet in Read] Position must be between 0 and "},
        {1935, "!! [BACnet in Read] Length with variable \"Analog Input\" must be between 1 and 4"},
        {1956, "!! [BACnet in Write] Length with variable \"Access Door\" must be equal to 1"},
        {1959, "Error!! Too many Requests. Max requests "},
        {1960, "Are you sure to delete the Row number "},
        {2008, "Select Engineering Unit"},
    };
    // Each index is streamed into the failure message so a mismatch names its entry.
    for (const auto& [index, text] : expected)
        EXPECT_EQ(t[index], text) << "message " << index;
}

// An index with no text holds a single blank " ", not an empty string. Reads below 0 or at 2100
// return the same blank.
TEST(DefaultMessages, IndicesWithoutTextHoldOneBlank)
{
    const MessageTable t = defaults();
    // Texts of our own are added in free indices of a dialog's block; those are
    // not blank any more.
    MessageTable added;
    // English_Added.lng is found two folders above the fixtures folder. Indices it fills are
    // skipped below, so only indices that are still free are checked.
    added.Apply_Language_Text(fabrello::test::Read_All(
        fabrello::test::Fixtures_Dir().parent_path().parent_path() / "resources/messages/English_Added.lng"));
    std::vector<int> blank{38, 99, 111, 199, 208, 322, 402, 403, 407, 512, 543, 904, 1119, 1121, 1123, 1125,
                           1232, 1477, 1609, 1705, 1812, 1964, 2009, 2099};
    for (int i = 800; i < 900; ++i)
        blank.push_back(i);
    int checked = 0;
    for (int i : blank) {
        if (added[i] != " ")
            continue;
        EXPECT_EQ(t[i], " ") << "message " << i;
        ++checked;
    }
    // The list has 124 candidates (24 single indices plus 800 to 899). Requiring more than 100
    // checks stops the skipping from emptying the test.
    EXPECT_GT(checked, 100);
    // Out of range reads give a blank too, never a crash.
    EXPECT_EQ(t[-1], " ");
    EXPECT_EQ(t[2100], " ");
}

// Load_Default_Messages resets all 2100 entries, so the earlier overlays of entries 0 and 500 are
// gone.
TEST(DefaultMessages, ReloadingDiscardsEarlierOverlays)
{
    MessageTable t = defaults();
    t.Apply_Language_Text("STR 0 = Anfang\nSTR 500 = x");
    ASSERT_EQ(t[0], "Anfang");
    t.Load_Default_Messages();
    EXPECT_EQ(t[0], "Begin");
    EXPECT_EQ(t[500], "Enable/disable the Client Authentication");
    EXPECT_EQ(t.size(), 2100);
}

// ---- entry lines ------------------------------------------------------------

struct LineCase {
    // Case label, used as the test name and in failure messages.
    const char* name;
    std::string line;
    int index;        // entry that changes, -1 when the line changes nothing
    std::string text; // its new text
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Parameterized over LineCase, so each case below runs as its own named test.
class EntryLine : public ::testing::TestWithParam<LineCase> {};

// Every entry is compared with a fresh default table, so a line that sets the wrong entry, or more
// than one, fails as well. An index of -1 means no entry may change.
TEST_P(EntryLine, SetsExactlyTheNamedEntry)
{
    const LineCase& c = GetParam();
    const MessageTable before = defaults();
    MessageTable t = defaults();
    t.Apply_Language_Text(c.line);
    for (int i = 0; i < MessageTable::Count; ++i) {
        if (i == c.index)
            EXPECT_EQ(t[i], c.text) << "entry " << i;
        else
            EXPECT_EQ(t[i], before[i]) << "entry " << i << " must not change";
    }
}

// These cases fix the line rules. The line is trimmed of blanks and control characters and must
// then start with uppercase "STR". The one character just before the first "=" is dropped whatever
// it is, so with no blank there the last digit is lost: "STR 12=" names entry 1. The rest,
// trimmed, must be a decimal index from 0 to 2099. The text after that first "=" is trimmed and
// cut at "/#/". A leading pilcrow keeps the text up to the next pilcrow. A text left empty changes
// nothing, unless two pilcrows set it empty.
INSTANTIATE_TEST_SUITE_P(
    Rules, EntryLine,
    ::testing::Values(
        LineCase{"Plain", "STR 12 = Hello", 12, "Hello"},
        LineCase{"BlanksAroundLine", "   STR 12 = Hello   ", 12, "Hello"},
        LineCase{"TabsAndControlsAroundLine", "\t\x01STR 12 = Hello\t\x1F", 12, "Hello"},
        LineCase{"NoBlankBeforeEqualsNamesEntryOne", "STR 12= Hello", 1, "Hello"},
        LineCase{"NoBlankAfterStr", "STR12 = Hello", 12, "Hello"},
        LineCase{"NoBlanksAtAll", "STR12=Hello", 1, "Hello"},
        LineCase{"WideBlanksAroundIndex", "STR    12    = Hello", 12, "Hello"},
        LineCase{"NonAsciiSeparator", "STR 12\xC3\xA9= Hello", 12, "Hello"},
        LineCase{"FurtherEqualsBelongToText", "STR 12 = a = b", 12, "a = b"},
        LineCase{"CommentRemoved", "STR 12 = Hello /#/ greeting", 12, "Hello"},
        LineCase{"CommentAtOnceAfterText", "STR 12 = Hello/#/greeting/#/more", 12, "Hello"},
        LineCase{"PilcrowsKeepBlanks", "STR 12 = " + P + "  Hello  " + P + " /#/ greeting", 12, "  Hello  "},
        LineCase{"PilcrowKeepsTrailingBlank", "STR 305 = " + P + "Page " + P, 305, "Page "},
        LineCase{"TwoPilcrowsSetEmptyText", "STR 12 = " + P + P, 12, ""},
        LineCase{"OpeningPilcrowOnly", "STR 12 = " + P + " Hello", 12, " Hello"},
        LineCase{"TextAfterClosingPilcrowDropped", "STR 12 = " + P + "Hi" + P + " there", 12, "Hi"},
        LineCase{"PilcrowInsideTextKept", "STR 12 = He" + P + "llo", 12, "He" + P + "llo"},
        LineCase{"FirstIndex", "STR 0 = Zero", 0, "Zero"},
        LineCase{"LastIndex", "STR 2099 = Last", 2099, "Last"},
        LineCase{"IndexAboveTable", "STR 2100 = X", -1, ""},
        LineCase{"NegativeIndex", "STR -1 = X", -1, ""},
        LineCase{"HugeIndex", "STR 99999999999 = X", -1, ""},
        LineCase{"HexIndexIsNotDecimal", "STR $C = X", -1, ""},
        LineCase{"BlankInsideIndex", "STR 1 2 = X", -1, ""},
        LineCase{"LetterInIndex", "STR 12a = X", -1, ""},
        LineCase{"SmallLetters", "str 12 = X", -1, ""},
        LineCase{"MixedLetters", "Str 12 = X", -1, ""},
        LineCase{"TextBeforeStr", "XSTR 12 = X", -1, ""},
        LineCase{"NothingAfterEquals", "STR 12 =", -1, ""},
        LineCase{"OnlyBlanksAfterEquals", "STR 12 =    ", -1, ""},
        LineCase{"OnlyComment", "STR 12 = /#/ greeting", -1, ""},
        LineCase{"NoEquals", "STR 12 Hello", -1, ""},
        LineCase{"EqualsRightAfterStr", "STR= Hello", -1, ""},
        LineCase{"CommentLine", "// STR 12 = X", -1, ""},
        LineCase{"EmptyLine", "", -1, ""}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// Lines are applied one by one. A header, an out-of-range index or a garbage line is skipped
// without stopping the lines after it, and the last line for an index wins.
TEST(LanguageText, LaterLineForSameIndexWinsAndBadLinesDoNotStopTheRest)
{
    MessageTable t = defaults();
    t.Apply_Language_Text("[Header]\n"
                          "STR 12 = First\n"
                          "STR 2100 = out of range\n"
                          "garbage line = with equals\n"
                          "STR 12 = Second\n"
                          "STR 13 = Thirteen\n");
    EXPECT_EQ(t[12], "Second");
    EXPECT_EQ(t[13], "Thirteen");
}

TEST(LanguageText, EmptyTableIsFilledWithBlanksBeforeTheOverlay)
{
    // A table that has never been loaded is first filled with 2100 blanks, so entries other than 5
    // read " ".
    MessageTable t; // as created at start, before the defaults are loaded
    t.Apply_Language_Text("STR 5 = Five");
    EXPECT_EQ(t.size(), 2100);
    EXPECT_EQ(t[5], "Five");
    EXPECT_EQ(t[0], " ");
}

// ---- files: encodings and line ends -------------------------------------------

std::string utf16(const std::u16string& s, bool bigEndian)
{
    // Starts with the byte-order mark for the chosen order, then writes each UTF-16 code unit as
    // two bytes in that order.
    std::string out = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (char16_t c : s) {
        // For example, u'€' is 0x20AC: hi is 0x20, lo is 0xAC, and little-endian writes lo first.
        char hi = char(c >> 8), lo = char(c & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// A named byte image of a whole language file.
struct FileCase {
    const char* name;
    std::string bytes;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Parameterized over FileCase, so each encoding and line-end form runs as its own named test.
class LanguageFileEncoding : public ::testing::TestWithParam<FileCase> {};

// Every form holds the same three entries: 12 "Grüße", 13 " x " (pilcrows), 14 "€ 5".
TEST_P(LanguageFileEncoding, DecodesToTheSameTexts)
{
    // Whatever the input encoding, the entries must come out as the same UTF-8 texts. Entry 13
    // checks that pilcrows still keep their blanks after conversion, and entry 15 that nothing
    // else changed.
    TempDir dir;
    Write_All(dir / "Test.lng", GetParam().bytes);
    MessageTable t = defaults();
    // Load_Language_File returns true only when the file could be read.
    ASSERT_TRUE(t.Load_Language_File(dir / "Test.lng"));
    EXPECT_EQ(t[12], "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(t[13], " x ");
    EXPECT_EQ(t[14], "\xE2\x82\xAC 5");
    EXPECT_EQ(t[15], "New Configuration"); // untouched
}

// The u"" literal holds UTF-16 code units. A header line that is not an entry comes first, and
// lines end in CRLF.
const std::u16string kUtf16Text = u"; header\r\nSTR 12 = Grüße\r\nSTR 13 = ¶ x ¶\r\nSTR 14 = € 5\r\n";

// The cases cover UTF-8 with a BOM, UTF-16 in both byte orders, and Windows-1252 without a BOM.
// They also cover LF, CR, CRLF, mixed and empty lines. The FirstLineIsEntry cases show that the
// BOM does not spoil an entry on the first line.
INSTANTIATE_TEST_SUITE_P(
    Forms, LanguageFileEncoding,
    ::testing::Values(
        FileCase{"Utf8BomCrLf", "\xEF\xBB\xBF; header\r\nSTR 12 = Gr\xC3\xBC\xC3\x9F" "e\r\nSTR 13 = \xC2\xB6 x \xC2\xB6\r\nSTR 14 = \xE2\x82\xAC 5\r\n"},
        FileCase{"Utf8BomFirstLineIsEntry", "\xEF\xBB\xBFSTR 12 = Gr\xC3\xBC\xC3\x9F" "e\nSTR 13 = \xC2\xB6 x \xC2\xB6\nSTR 14 = \xE2\x82\xAC 5"},
        FileCase{"Utf16Le", utf16(kUtf16Text, false)},
        FileCase{"Utf16Be", utf16(kUtf16Text, true)},
        FileCase{"Utf16LeFirstLineIsEntry", utf16(u"STR 12 = Grüße\nSTR 13 = ¶ x ¶\nSTR 14 = € 5", false)},
        FileCase{"Windows1252Lf", "STR 12 = Gr\xFC\xDF" "e\nSTR 13 = \xB6 x \xB6\nSTR 14 = \x80 5\n"},
        FileCase{"Windows1252Cr", "STR 12 = Gr\xFC\xDF" "e\rSTR 13 = \xB6 x \xB6\rSTR 14 = \x80 5"},
        FileCase{"MixedLineEnds", "STR 12 = Gr\xFC\xDF" "e\r\nSTR 13 = \xB6 x \xB6\rSTR 14 = \x80 5\n"},
        FileCase{"BlankLinesBetween", "\r\n\r\nSTR 12 = Gr\xFC\xDF" "e\r\r\n\nSTR 13 = \xB6 x \xB6\n\n\rSTR 14 = \x80 5\r\n\r\n"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Without a BOM the bytes are read as Windows-1252, even when they form valid UTF-8.
TEST(LanguageFile, Utf8WithoutBomIsReadAsWindows1252)
{
    TempDir dir;
    Write_All(dir / "Test.lng", "STR 12 = Gr\xC3\xBC\xC3\x9F" "e\nSTR 13 = \xC2\xB6 x \xC2\xB6\n");
    MessageTable t = defaults();
    t.Load_Language_File(dir / "Test.lng");
    // Each UTF-8 byte becomes its own Windows-1252 character.
    EXPECT_EQ(t[12], "Gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8" "e");
    // The text begins with "Â", not with a pilcrow, so the pilcrows stay in it.
    EXPECT_EQ(t[13], "\xC3\x82\xC2\xB6 x \xC3\x82\xC2\xB6");
}

// A missing path and a folder both return false and leave the table as it was.
TEST(LanguageFile, MissingFileOrFolderChangesNothing)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "Folder.lng");
    MessageTable t = defaults();
    EXPECT_FALSE(t.Load_Language_File(dir / "Missing.lng"));
    EXPECT_FALSE(t.Load_Language_File(dir / "Folder.lng"));
    EXPECT_EQ(t[0], "Begin");
    EXPECT_EQ(t.size(), 2100);
}

// ---- choosing a language --------------------------------------------------------

class LoadLanguage : public ::testing::Test {
protected:
    TempDir dir;
    // Writes text to the given name inside the test's temporary folder.
    void file(const std::string& name, const std::string& text) { Write_All(dir / name, text); }
};

// Only <language>.lng is applied, and language keeps its value. The defaults are loaded first even
// on a fresh table, so entry 1 reads "Step 1".
TEST_F(LoadLanguage, NamedFileIsApplied)
{
    file("Deutsch.lng", "STR 0 = Anfang\n");
    file("English.lng", "STR 1 = English file\n");
    MessageTable t;
    std::string language = "Deutsch";
    t.Load_Language(dir.path(), language);
    EXPECT_EQ(language, "Deutsch");
    EXPECT_EQ(t[0], "Anfang");
    EXPECT_EQ(t[1], "Step 1"); // English.lng is not applied as well
}

// When <language>.lng is absent, language is changed to "English" and English.lng is applied over
// the defaults.
TEST_F(LoadLanguage, MissingFileFallsBackToEnglishFile)
{
    file("English.lng", "STR 1 = English file\n");
    MessageTable t;
    std::string language = "Klingon";
    t.Load_Language(dir.path(), language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t[1], "English file");
    EXPECT_EQ(t[0], "Begin");
}

// Even with no file to read, language becomes "English" and the table is filled with the built-in
// texts.
TEST_F(LoadLanguage, MissingFileAndNoEnglishFileLeavesDefaults)
{
    MessageTable t;
    std::string language = "Klingon";
    t.Load_Language(dir.path(), language);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(t[1], "Step 1");
    EXPECT_EQ(t.size(), 2100);
}

// An empty name, a name with a folder part, and a name that matches a folder all fall back to
// English. Only a regular file directly in the folder counts.
TEST_F(LoadLanguage, NamesThatAreNotPlainFileNamesFallBackToEnglish)
{
    std::filesystem::create_directory(dir / "sub");
    file("sub/Deutsch.lng", "STR 0 = Anfang\n");
    std::filesystem::create_directory(dir / "Ordner.lng");
    for (std::string name : {"", "sub/Deutsch", "Ordner"}) {
        MessageTable t;
        std::string language = name;
        t.Load_Language(dir.path(), language);
        EXPECT_EQ(language, "English") << name;
        EXPECT_EQ(t[0], "Begin") << name;
    }
}

// Each Load_Language starts again from the defaults, so entry 0 reverts to "Begin" when B lacks
// it.
TEST_F(LoadLanguage, EntriesTheNewLanguageLacksShowEnglishNotThePreviousLanguage)
{
    file("A.lng", "STR 0 = A0\nSTR 1 = A1\n");
    file("B.lng", "STR 1 = B1\n");
    MessageTable t;
    std::string language = "A";
    t.Load_Language(dir.path(), language);
    ASSERT_EQ(t[0], "A0");
    language = "B";
    t.Load_Language(dir.path(), language);
    EXPECT_EQ(t[0], "Begin");
    EXPECT_EQ(t[1], "B1");
}

} // namespace
