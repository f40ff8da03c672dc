// Bytes XML cannot carry never reach a written XML file: the GSDML export and
// the hand-off file refuse them with an error naming the field, `check` names
// the value before a save or export meets it, and every XML the commands
// write parses back well-formed (pugixml for the structure, the characters
// checked one by one, xmllint as a second, strict reader where installed).
#include "TestSupport.h"

#include "base/XmlText.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <regex>

namespace fabrello::test {
namespace {

namespace fs = std::filesystem;

// Well-formed XML 1.0: the structure parses, every character may stand in a
// document, and no character reference names one that may not.
void expectWellFormed(const fs::path& file)
{
    std::string bytes = Read_All(file);
    ASSERT_FALSE(bytes.empty()) << file;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments,
                                pugi::encoding_utf8))
        << file;
    EXPECT_EQ(Xml_Text_Problem(bytes), "") << file;
    static const std::regex reference("&#(x[0-9A-Fa-f]+|[0-9]+);");
    for (std::sregex_iterator m(bytes.begin(), bytes.end(), reference), end; m != end; ++m) {
        const std::string n = (*m)[1];
        const long c = n[0] == 'x' ? std::stol(n.substr(1), nullptr, 16) : std::stol(n);
        EXPECT_TRUE(c == 9 || c == 10 || c == 13 || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF)) << m->str();
    }
    if (::access("/usr/bin/xmllint", X_OK) == 0) {
        CliResult lint = Run_Program({"/usr/bin/xmllint", "--noout", file.string()});
        EXPECT_EQ(lint.status, 0) << lint.err;
    }
}

struct XmlInputCli : ::testing::Test {
    TempDir tmp;
    fs::path prog = tmp / "prog";
    XmlInputCli() { fs::create_directories(prog); }
};

TEST_F(XmlInputCli, AStationNameXmlCannotCarryStopsTheGsdmlExportAndCheckNamesIt)
{
    const struct {
        const char* what;
        std::string written; // as it stands in ParGen.xml
        std::string said;
    } cases[] = {
        {"a control character", "plc\x01" "a", "a control character (0x01) at byte 3"},
        {"a control character as a reference", "plc&#27;a", "a control character (0x1B) at byte 3"},
        {"Windows-1252 instead of UTF-8", "Gr\xFC\xDF" "e", "bytes that are not UTF-8 (0xFC) at byte 2"},
        {"a cut UTF-8 sequence", "plc\xE2\x82", "bytes that are not UTF-8 (0xE2) at byte 3"},
        {"a non-character", "plc&#xFFFE;", "the non-character U+FFFE at byte 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path project = tmp / "Plant";
        fs::remove_all(project);
        fs::create_directories(project);
        Write_All(project / "ParGen.xml", "<Par_Gen><PROFINET_NAME_STA>" + c.written
                                              + "</PROFINET_NAME_STA></Par_Gen><!--SW_VERSION = 1.001-->");
        const fs::path out = tmp / "device.xml";
        CliResult r = Run_Cli({"export-gsdml", project.string(), out.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("PROFINET_NAME_STA"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));

        r = Run_Cli({"check", project.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("ParGen.xml: the value of Par_Gen/PROFINET_NAME_STA holds " + c.said), std::string::npos)
            << r.out;
    }
}

// A file nested far deeper than any the program writes (50,000 levels, 2.6 MB)
// is walked without running out of stack: check says so and still names the
// values it reached that XML cannot carry.
TEST_F(XmlInputCli, CheckWalksADeeplyNestedFileAndSaysItIsTooDeep)
{
    const fs::path project = tmp / "Deep";
    fs::create_directories(project);
    std::string xml = "<Par_Gen><PROFINET_NAME_STA>plc\x01</PROFINET_NAME_STA>";
    const int levels = 50000;
    for (int i = 0; i < levels; ++i)
        xml += "<Nested_Element_Level>";
    xml += "x\x02";
    for (int i = 0; i < levels; ++i)
        xml += "</Nested_Element_Level>";
    xml += "</Par_Gen><!--SW_VERSION = 1.001-->";
    Write_All(project / "ParGen.xml", xml);
    CliResult r = Run_Cli({"check", project.string()});
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("ParGen.xml: the value of Par_Gen/PROFINET_NAME_STA holds a control character"),
              std::string::npos)
        << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("ParGen.xml: its elements are nested more than 64 levels deep, deeper than any file "
                         "the program writes"),
              std::string::npos)
        << r.out.substr(0, 2000);
    EXPECT_LT(r.out.size(), 4000u) << "one line per problem, no path of every level";
}

TEST_F(XmlInputCli, AFolderPathXmlCannotCarryStopsTheHandOffAndCheckNamesIt)
{
    const struct {
        const char* what;
        std::string folder;
        const char* said;
    } cases[] = {
        {"a control character", "Plant\x01", "a control character (0x01)"},
        {"an escape sequence", "Plant\x1b[31m", "a control character (0x1B)"},
        {"bytes that are not UTF-8", "Pl\xE4nt", "bytes that are not UTF-8 (0xE4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path project = tmp / c.folder;
        fs::create_directories(project);
        const fs::path handOff = prog / "Ethernet_Update.xml";
        fs::remove(handOff);
        CliResult r = Run_Cli({"--program-dir", prog.string(), "handoff", project.string(), "--ip", "127.0.0.1",
                               "--option", "2"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("The path of the configuration folder"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(handOff));

        // The firmware alone does not name the configuration's files.
        r = Run_Cli({"--program-dir", prog.string(), "handoff", project.string(), "--ip", "127.0.0.1",
                     "--option", "1"});
        EXPECT_EQ(r.status, 0) << r.err;
        expectWellFormed(handOff);

        r = Run_Cli({"check", project.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("Ethernet_Update.xml: the path of the configuration folder"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
}

TEST_F(XmlInputCli, EveryXmlTheCommandsWriteIsWellFormed)
{
    const fs::path project = tmp / "Plant <&> \"quoted\" 'single'";
    fs::copy(Fixtures_Dir() / "image" / "project", project);
    // A station name with every markup character and text outside ASCII.
    Write_All(project / "ParGen.xml", "<Par_Gen><PROFINET_NAME_STA>a&lt;b&amp;c\"d'e&gt; Gr\xC3\xBC\xC3\x9F"
                                      "e \xF0\x9F\x98\x80\t</PROFINET_NAME_STA></Par_Gen>");
    for (const char* option : {"0", "1", "2"}) {
        ASSERT_EQ(Run_Cli({"--program-dir", prog.string(), "handoff", project.string(), "--ip", "10.0.0.7",
                           "--option", option})
                      .status,
                  0);
        expectWellFormed(prog / "Ethernet_Update.xml");
    }
    CliResult r = Run_Cli({"export-gsdml", project.string(), (tmp / "device.xml").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    expectWellFormed(tmp / "device.xml");
}

} // namespace
} // namespace fabrello::test
