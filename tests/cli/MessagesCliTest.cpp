// fabrello-cli messages: 2100 lines INDEX<TAB>TEXT after the defaults and a language.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fabrello::test::CliResult;
using fabrello::test::Run_Cli;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// The lines of the output, each split into index and text; fails on a bad line.
std::vector<std::string> textsOf(const CliResult& r)
{
    // Collects only the texts; each index is checked against the number of lines read so far, so
    // indexes must run 0, 1, 2 … without gaps.
    std::vector<std::string> texts;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << line;
        // Stops at the first line without a tab, so that one bad line is reported once and not as
        // a misnumbered tail.
        if (tab == std::string::npos)
            break;
        EXPECT_EQ(line.substr(0, tab), std::to_string(texts.size()));
        texts.push_back(line.substr(tab + 1));
    }
    // Output must be empty or end with a newline, so that the last entry is not cut short.
    EXPECT_TRUE(r.out.empty() || r.out.back() == '\n');
    return texts;
}

// The built-in texts are compared exactly, with leading and trailing spaces, e.g. entry 9 ends
// with a space and entries 850 and 2099 are a single space.
TEST(MessagesCli, DefaultsAre2100LinesWithExactTexts)
{
    CliResult r = Run_Cli({"messages"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto t = textsOf(r);
    ASSERT_EQ(t.size(), 2100u);
    EXPECT_EQ(t[0], "Begin");
    EXPECT_EQ(t[9], "None Configuration Opened ");
    EXPECT_EQ(t[306], " / ");
    EXPECT_EQ(t[1451], "Error row ");
    EXPECT_EQ(t[1935], "!! [BACnet in Read] Length with variable \"Analog Input\" must be between 1 and 4");
    EXPECT_EQ(t[850], " ");
    EXPECT_EQ(t[2099], " ");
}

// The expectations show the rules: text after /#/ is dropped, ¶ marks keep the spaces between
// them, and a lowercase "str" line or index 2100 (beyond 0–2099) changes nothing.
TEST(MessagesCli, LanguageFileIsAppliedByTheEntryRulesAndControlsAreEscaped)
{
    TempDir dir;
    // UTF-16 LE with BOM, CR LF line ends; entry 20 holds a tab, 21 a backslash.
    std::u16string text = u"Kopf\r\n"
                          u"STR 12= Eins\r\n"
                          u"STR13 = Dreizehn /#/ comment\r\n"
                          u"STR 14 = ¶  Gruß  ¶\r\n"
                          u"STR 20 = a\tb\r\n"
                          u"STR 21 = C:\\dir\r\n"
                          u"STR 22 = ¶¶\r\n"
                          u"str 15 = no\r\n"
                          u"STR 2100 = no\r\n";
    // The file is written as UTF-16 LE: a byte-order mark, then each code unit low byte first;
    // every character here fits in one unit.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    Write_All(dir / "T.lng", bytes);
    CliResult r = Run_Cli({"messages", "--language-file", (dir / "T.lng").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto t = textsOf(r);
    ASSERT_EQ(t.size(), 2100u);
    EXPECT_EQ(t[1], "Eins");
    EXPECT_EQ(t[12], "Information");
    EXPECT_EQ(t[13], "Dreizehn");
    // The text is printed as UTF-8, with ß encoded as C3 9F.
    EXPECT_EQ(t[14], "  Gru\xC3\x9F  ");
    EXPECT_EQ(t[15], "New Configuration");
    // A tab inside a text is printed as backslash-t, and a backslash is doubled, so each entry
    // stays on one output line.
    EXPECT_EQ(t[20], "a\\tb");
    EXPECT_EQ(t[21], "C:\\\\dir");
    EXPECT_EQ(t[22], "");
}

// A language named with --language is read from LANGUAGE/<name>.lng under --program-dir; here the
// German file carries a UTF-8 byte-order mark.
TEST(MessagesCli, LanguageByNameFallsBackToEnglishFile)
{
    TempDir dir;
    fs::create_directories(dir / "LANGUAGE");
    Write_All(dir / "LANGUAGE" / "Deutsch.lng", "\xEF\xBB\xBFSTR 0 = Anfang\n");
    Write_All(dir / "LANGUAGE" / "English.lng", "STR 1 = From English.lng\n");

    CliResult r = Run_Cli({"--program-dir", dir.path().string(), "messages", "--language", "Deutsch"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto t = textsOf(r);
    ASSERT_EQ(t.size(), 2100u);
    EXPECT_EQ(t[0], "Anfang");
    // An entry missing from the chosen language keeps the built-in text and is not taken from
    // English.lng.
    EXPECT_EQ(t[1], "Step 1");

    // An unknown language name falls back to English.lng; entries it lacks keep the built-in
    // texts.
    r = Run_Cli({"--program-dir", dir.path().string(), "messages", "--language", "Klingon"});
    ASSERT_EQ(r.status, 0) << r.err;
    t = textsOf(r);
    ASSERT_EQ(t.size(), 2100u);
    EXPECT_EQ(t[0], "Begin");
    EXPECT_EQ(t[1], "From English.lng");
}

TEST(MessagesCli, ErrorsAndUsage)
{
    TempDir dir;
    // A missing language file gives status 1, no output at all, and the file's name in the
    // message.
    CliResult r = Run_Cli({"messages", "--language-file", (dir / "missing.lng").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("missing.lng"), std::string::npos) << r.err;

    // Only a regular file is a language file: a pipe without a writer must
    // not hold the program, a folder or a device must not pass for an empty file.
    ASSERT_EQ(::mkfifo((dir / "pipe.lng").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.lng");
    struct {
        std::string file;
        const char* said;
    } refused[] = {
        {(dir / "pipe.lng").string(), "a named pipe"},
        {(dir / "folder.lng").string(), "a folder"},
        {"/dev/zero", "not a regular file"},
        {(dir / std::string(300, 'n')).string(), "too long"},
    };
    for (const auto& c : refused) {
        r = Run_Cli({"messages", "--language-file", c.file});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_TRUE(r.out.empty()) << c.file;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }

    // --language together with --language-file, an extra argument and --language without a name
    // are usage errors with status 2.
    r = Run_Cli({"messages", "--language", "A", "--language-file", "B"});
    EXPECT_EQ(r.status, 2);
    r = Run_Cli({"messages", "extra"});
    EXPECT_EQ(r.status, 2);
    r = Run_Cli({"messages", "--language"});
    EXPECT_EQ(r.status, 2);
}

} // namespace
