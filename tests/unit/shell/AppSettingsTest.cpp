// Fabrello.xml: the exact bytes written and every way a file can be read.
#include "shell/AppSettings.h"

#include "TestSupport.h"
#include "base/Error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

using fabrello::shell::AppSettings;
using fabrello::test::Read_All;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// The exact text a default AppSettings writes: no XML declaration, no whitespace between elements,
// an empty projectname as a self-closing element, and flags as 0 or 1.
const std::string kDefaultFile =
    "<Conf_Settings><lastproj><projectname/></lastproj>"
    "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
    "<lastlang><language>English</language></lastlang>"
    "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
    "<enable_jump_field_tables>0</enable_jump_field_tables>"
    "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>";

// The values Read must yield when the file gives nothing usable; Last_Update_Option and
// Last_Read_Back never appear in the file, so these are their constructed values.
void expectDefaults(const AppSettings& s)
{
    EXPECT_EQ(s.projectname, "");
    EXPECT_EQ(s.ipaddress, "192.168.2.205");
    EXPECT_EQ(s.language, "English");
    EXPECT_FALSE(s.enable_internet);
    EXPECT_FALSE(s.enable_update);
    EXPECT_FALSE(s.enable_jump_field_tables);
    EXPECT_FALSE(s.Double_Click_Auto_Size);
    EXPECT_EQ(s.Last_Update_Option, 0);
    EXPECT_TRUE(s.Last_Read_Back);
}

// The file is compared byte for byte, so any change to element order, spacing or the default
// values fails here.
TEST(AppSettingsWrite, DefaultsGiveTheExactFileWithEmptyProjectElement)
{
    TempDir dir;
    AppSettings().Save_Setting(dir / "Fabrello.xml");
    EXPECT_EQ(Read_All(dir / "Fabrello.xml"), kDefaultFile);
}

TEST(AppSettingsWrite, EveryValueInItsElementInTheFixedOrder)
{
    // '&' in a text must come out as &amp;, and setting Last_Update_Option and Last_Read_Back away
    // from their defaults must leave no trace in the XML.
    AppSettings s;
    s.projectname = "Plant A & B";
    s.ipaddress = "10.0.0.7";
    s.language = "Deutsch";
    s.enable_internet = false;
    s.enable_update = true;
    s.enable_jump_field_tables = true;
    s.Double_Click_Auto_Size = false;
    s.Last_Update_Option = 2; // kept for the run only
    s.Last_Read_Back = false;
    EXPECT_EQ(s.To_Xml(),
              "<Conf_Settings><lastproj><projectname>Plant A &amp; B</projectname></lastproj>"
              "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
              "<lastlang><language>Deutsch</language></lastlang>"
              "<lastinternet><enable_internet>0</enable_internet><enable_update>1</enable_update>"
              "<enable_jump_field_tables>1</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

TEST(AppSettingsWrite, WrittenFileReadsBackEqual)
{
    TempDir dir;
    AppSettings s;
    // Non-ASCII UTF-8 bytes and a '<' in the project name must survive writing and reading
    // unchanged, and an empty ipaddress must not fall back to the default address.
    s.projectname = "Anlage \xC3\xBC" "ber <2>";
    s.ipaddress = "";
    s.language = "Italiano";
    s.enable_internet = true;
    s.Double_Click_Auto_Size = true;
    s.Save_Setting(dir / "Fabrello.xml");
    AppSettings r = AppSettings::Read(dir / "Fabrello.xml");
    EXPECT_EQ(r.projectname, s.projectname);
    EXPECT_EQ(r.ipaddress, ""); // an element that is present but empty stays empty
    EXPECT_EQ(r.language, "Italiano");
    EXPECT_TRUE(r.enable_internet);
    EXPECT_FALSE(r.enable_update);
    EXPECT_FALSE(r.enable_jump_field_tables);
    EXPECT_TRUE(r.Double_Click_Auto_Size);
}

TEST(AppSettingsWrite, ReplacesTheWholeFileDroppingHandMadeAdditions)
{
    TempDir dir;
    // Read keeps only the known settings and the save rebuilds the file from them, so the unknown
    // element is dropped while language survives.
    Write_All(dir / "Fabrello.xml", "<Conf_Settings><extra>keep?</extra><lastlang><language>Deutsch</language>"
                                    "</lastlang></Conf_Settings>");
    AppSettings s = AppSettings::Read(dir / "Fabrello.xml");
    s.Save_Setting(dir / "Fabrello.xml");
    std::string written = Read_All(dir / "Fabrello.xml");
    EXPECT_EQ(written.find("extra"), std::string::npos);
    EXPECT_NE(written.find("<language>Deutsch</language>"), std::string::npos);
}

TEST(AppSettingsWrite, UnwritableFolderThrowsAndLeavesNoFile)
{
    TempDir dir;
    // Saving into a folder that does not exist throws rather than creating the folder.
    EXPECT_THROW(AppSettings().Save_Setting(dir / "missing" / "Fabrello.xml"), fabrello::Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

struct ReadCase {
    const char* name;
    std::string content;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Parameterised over whole-file contents; the lambda below names each generated test after its
// case.
class AppSettingsUnreadable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(AppSettingsUnreadable, GivesEveryDefault)
{
    TempDir dir;
    Write_All(dir / "Fabrello.xml", GetParam().content);
    expectDefaults(AppSettings::Read(dir / "Fabrello.xml"));
}

// Malformed XML yields every default even when an earlier part held values, as in
// TruncatedWithValues and UnclosedRoot. A lone root, or values outside their group elements, reads
// as nothing set. Case names must be valid test-name characters, which is why each is a single
// word.
INSTANTIATE_TEST_SUITE_P(
    Files, AppSettingsUnreadable,
    ::testing::Values(
        ReadCase{"Empty", ""},
        ReadCase{"NotXml", "projectname=Plant"},
        ReadCase{"Truncated", kDefaultFile.substr(0, kDefaultFile.size() / 2)},
        ReadCase{"TruncatedWithValues",
                 "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj><lastlang>"},
        ReadCase{"UnclosedRoot", "<Conf_Settings><lastlang><language>Deutsch</language></lastlang>"},
        ReadCase{"OnlyRoot", "<Conf_Settings/>"},
        ReadCase{"ValuesAtWrongLevel",
                 "<Conf_Settings><projectname>P</projectname><language>Deutsch</language>"
                 "<enable_internet>1</enable_internet></Conf_Settings>"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(AppSettingsRead, MissingFileGivesDefaults)
{
    TempDir dir;
    // A missing file is not an error: Read returns the defaults without throwing.
    expectDefaults(AppSettings::Read(dir / "Fabrello.xml"));
}

// In a well-formed file each value is taken on its own, so language and enable_update come from
// the file and every other setting keeps its default.
TEST(AppSettingsRead, PartialFileKeepsWhatItHoldsAndDefaultsTheRest)
{
    TempDir dir;
    Write_All(dir / "Fabrello.xml",
              "<Conf_Settings><lastlang><language>Deutsch</language></lastlang>"
              "<lastinternet><enable_update>1</enable_update></lastinternet></Conf_Settings>");
    AppSettings s = AppSettings::Read(dir / "Fabrello.xml");
    EXPECT_EQ(s.projectname, "");
    EXPECT_EQ(s.ipaddress, "192.168.2.205");
    EXPECT_EQ(s.language, "Deutsch");
    EXPECT_FALSE(s.enable_internet);
    EXPECT_TRUE(s.enable_update);
}

// The root's name is not checked, a comment before the root is skipped, and the groups and the
// flags within lastinternet may come in any order.
TEST(AppSettingsRead, OtherRootNameAndAnyOrderReadTheSame)
{
    TempDir dir;
    Write_All(dir / "Fabrello.xml",
              "<!-- hand-made --><Settings>"
              "<lastinternet><Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
              "<enable_internet>1</enable_internet></lastinternet>"
              "<lastlang><language>Italiano</language></lastlang>"
              "<lastipadd><ipaddress>10.1.2.3</ipaddress></lastipadd>"
              "<lastproj><projectname>Beta</projectname></lastproj></Settings>");
    AppSettings s = AppSettings::Read(dir / "Fabrello.xml");
    EXPECT_EQ(s.projectname, "Beta");
    EXPECT_EQ(s.ipaddress, "10.1.2.3");
    EXPECT_EQ(s.language, "Italiano");
    EXPECT_TRUE(s.enable_internet);
    EXPECT_FALSE(s.enable_update);
    EXPECT_FALSE(s.enable_jump_field_tables);
    EXPECT_TRUE(s.Double_Click_Auto_Size);
}

// Of two ipaddress elements the first is used with its spaces kept; neither the address nor the
// language name is validated.
TEST(AppSettingsRead, FirstOfRepeatedElementsWinsAndTextsAreTakenAsTheyStand)
{
    TempDir dir;
    Write_All(dir / "Fabrello.xml",
              "<Conf_Settings><lastipadd><ipaddress> 192.168.2 </ipaddress><ipaddress>1.2.3.4</ipaddress>"
              "</lastipadd><lastlang><language>NoSuchLanguage</language></lastlang></Conf_Settings>");
    AppSettings s = AppSettings::Read(dir / "Fabrello.xml");
    EXPECT_EQ(s.ipaddress, " 192.168.2 ");
    EXPECT_EQ(s.language, "NoSuchLanguage");
}

// A flag is true only for the exact text "1"; "true", "01", a padded "1" and empty text all read
// as false.
TEST(AppSettingsRead, OnlyTheTextOneIsTrue)
{
    struct Flag {
        std::string text;
        bool value;
    };
    for (const Flag& f : std::vector<Flag>{{"1", true}, {"0", false}, {"true", false}, {"01", false},
                                           {" 1", false}, {"1 ", false}, {"", false}, {"yes", false}}) {
        TempDir dir;
        Write_All(dir / "Fabrello.xml",
                  "<Conf_Settings><lastinternet><enable_internet>" + f.text + "</enable_internet>"
                  "<enable_update>" + f.text + "</enable_update>"
                  "<enable_jump_field_tables>" + f.text + "</enable_jump_field_tables>"
                  "<Double_Click_Auto_Size>" + f.text + "</Double_Click_Auto_Size>"
                  "</lastinternet></Conf_Settings>");
        AppSettings s = AppSettings::Read(dir / "Fabrello.xml");
        EXPECT_EQ(s.enable_internet, f.value) << '"' << f.text << '"';
        EXPECT_EQ(s.enable_update, f.value) << '"' << f.text << '"';
        EXPECT_EQ(s.enable_jump_field_tables, f.value) << '"' << f.text << '"';
        EXPECT_EQ(s.Double_Click_Auto_Size, f.value) << '"' << f.text << '"';
    }
}

TEST(AppSettingsRead, Utf16FileWithBomIsRead)
{
    TempDir dir;
    std::string xml = "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>";
    // UTF-16 little-endian with byte-order mark FF FE: each ASCII character becomes its byte
    // followed by a zero byte, and Read must detect the mark and decode it.
    std::string bytes = "\xFF\xFE";
    for (char c : xml) {
        bytes += c;
        bytes += '\0';
    }
    Write_All(dir / "Fabrello.xml", bytes);
    EXPECT_EQ(AppSettings::Read(dir / "Fabrello.xml").language, "Deutsch");
}

} // namespace

namespace {

// With the telegram fields untouched, To_Xml gives exactly kDefaultFile, so no lasttelegram group
// is written. Once they are set, the group follows lastinternet as the root's last child, with '&'
// in the replay path escaped on write and restored on read.
TEST(AppSettingsTelegramSource, WrittenOnlyOnceSetAndReadBack)
{
    // Untouched, the file is the one earlier versions wrote.
    EXPECT_EQ(AppSettings().To_Xml(), kDefaultFile);

    AppSettings s;
    s.telegram_source = "network";
    s.serial_port = "/dev/ttyUSB0";
    s.network_host = "127.0.0.1";
    s.network_port = "2000";
    s.replay_file = "/tmp/heard & kept.replay";
    const std::string xml = s.To_Xml();
    EXPECT_NE(xml.find("<lasttelegram><source>network</source><serialport>/dev/ttyUSB0</serialport>"
                       "<host>127.0.0.1</host><port>2000</port>"
                       "<replayfile>/tmp/heard &amp; kept.replay</replayfile></lasttelegram></Conf_Settings>"),
              std::string::npos)
        << xml;
    TempDir dir;
    s.Save_Setting(dir / "Fabrello.xml");
    const AppSettings back = AppSettings::Read(dir / "Fabrello.xml");
    EXPECT_EQ(back.telegram_source, "network");
    EXPECT_EQ(back.serial_port, "/dev/ttyUSB0");
    EXPECT_EQ(back.network_host, "127.0.0.1");
    EXPECT_EQ(back.network_port, "2000");
    EXPECT_EQ(back.replay_file, "/tmp/heard & kept.replay");
}

// A file without lasttelegram, and one naming an unknown source, both give "serial", while
// "replay" is kept. Language staying "English" shows the group leaves other defaults alone; the
// same file is overwritten for each case.
TEST(AppSettingsTelegramSource, OlderFilesAndUnknownSourcesGiveTheSerialPort)
{
    TempDir dir;
    const struct {
        std::string file;
        std::string source;
    } cases[] = {
        {kDefaultFile, "serial"},
        {"<Conf_Settings><lasttelegram><source>replay</source><replayfile>a.txt</replayfile></lasttelegram>"
         "</Conf_Settings>",
         "replay"},
        {"<Conf_Settings><lasttelegram><source>carrier pigeon</source></lasttelegram></Conf_Settings>", "serial"},
    };
    for (const auto& c : cases) {
        Write_All(dir / "Fabrello.xml", c.file);
        const AppSettings s = AppSettings::Read(dir / "Fabrello.xml");
        EXPECT_EQ(s.telegram_source, c.source) << c.file;
        EXPECT_EQ(s.language, "English");
    }
}

} // namespace
