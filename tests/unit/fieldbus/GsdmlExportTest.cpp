/*
 * Checks the GSDML export: building the file name from a user part and a date, reading the data
 * lengths and station name from the project's Par_Gen file, and the XML document's shape,
 * encoding, line layout and escaping. The `Project` fixture gives each case a fresh temporary
 * workspace, and `Parsed` turns a generated document back into a pugixml tree. The last two tests
 * drive the whole export step. One test covers the overwrite prompt and the choice of folder. The
 * other checks that a failed read or write leaves any earlier file as it was.
 */
#include "fieldbus/GsdmlExport.h"

#include "base/Error.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace fabrello::fieldbus {
namespace {

namespace fs = std::filesystem;
using test::Read_All;
using test::TempDir;
using test::Write_All;

TEST(GsdmlExport, FileNameComposition)
{
    // The date part is a dash, a four-digit year, then a two-digit month and day with zero
    // padding, and ".xml": (2021, 3, 9) gives "-20210309.xml".
    const std::string fix2 = Gsdml_Fixed_Part_2(2021, 3, 9);
    EXPECT_EQ(fix2, "-20210309.xml");
    EXPECT_EQ(Gsdml_Fixed_Part_2(1999, 12, 31), "-19991231.xml");
    // `std::tm` counts years from 1900 and months from zero, so tm_year 121 with tm_mon 2 is March
    // 2021, the same date as the numeric overload above.
    std::tm start{};
    start.tm_year = 2021 - 1900;
    start.tm_mon = 2;
    start.tm_mday = 9;
    EXPECT_EQ(Gsdml_Fixed_Part_2(start), fix2);
    // A user part that is empty or only blanks adds no suffix. Otherwise an underscore joins it to
    // the fixed part, unless it already starts with one: "_Line1" gives one underscore, while
    // "__x" keeps both.
    const std::pair<const char*, const char*> cases[] = {
        {"", "GSDML-V2.31-Corvane-ZEDAR-20210309.xml"},
        {"   ", "GSDML-V2.31-Corvane-ZEDAR-20210309.xml"},
        {"Line1", "GSDML-V2.31-Corvane-ZEDAR_Line1-20210309.xml"},
        {"_Line1", "GSDML-V2.31-Corvane-ZEDAR_Line1-20210309.xml"},
        // The user part is used untrimmed.
        {" Line1 ", "GSDML-V2.31-Corvane-ZEDAR_ Line1 -20210309.xml"},
        {"__x", "GSDML-V2.31-Corvane-ZEDAR__x-20210309.xml"},
    };
    for (const auto& [user, name] : cases)
        EXPECT_EQ(Compose_Gsdml_Name(user, fix2), name) << "[" << user << "]";
}

// A throwaway project folder named "Plant" inside a temporary directory. Set_Files runs only after
// the folder and name are set, and the tests then read file paths such as ParGen_File from `ws`.
struct Project {
    TempDir dir;
    shell::Workspace ws;
    Project()
    {
        ws.Project_Dir = dir.path() / "Plant";
        fs::create_directory(ws.Project_Dir);
        ws.Project_Name = "Plant";
        ws.Set_Files();
    }
    // Writes the given elements inside a Par_Gen root, followed by a trailing comment, so the file
    // is well-formed whatever the caller passes.
    void parGen(const std::string& elements)
    {
        Write_All(ws.ParGen_File, "<Par_Gen>" + elements + "</Par_Gen><!--SW_VERSION = 1.001-->");
    }
};

TEST(GsdmlExport, ValuesFromParGen)
{
    // Each case starts from a new Project, so a missing file ("-") and an empty Par_Gen are both
    // tested against a clean folder.
    struct Case {
        std::string elements;  // "-" for no file
        int in, out;
        std::string station;
    } cases[] = {
        {"-", 1438, 1438, "SERIAL"},
        {"", 1438, 1438, "SERIAL"},
        // Crossed: the input data item takes the OUT length.
        {"<PROFINET_NB_IN>100</PROFINET_NB_IN><PROFINET_NB_OUT>20</PROFINET_NB_OUT>"
         "<PROFINET_NAME_STA>zedar-1</PROFINET_NAME_STA>",
         20, 100, "zedar-1"},
        {"<PROFINET_NB_IN>many</PROFINET_NB_IN><PROFINET_NB_OUT>$10</PROFINET_NB_OUT>", 16, 1438,
         "SERIAL"},
        {"<PROFINET_NAME_STA>   </PROFINET_NAME_STA>", 1438, 1438, "SERIAL"},
        {"<PROFINET_NAME_STA></PROFINET_NAME_STA>", 1438, 1438, "SERIAL"},
        {"<PROFINET_NAME_STA> plc a </PROFINET_NAME_STA>", 1438, 1438, " plc a "},
    };
    // Defaults are 1438 for both lengths and "SERIAL" for the station. The input length is read
    // from PROFINET_NB_OUT: "$10" there reads as 16, so a leading $ marks hexadecimal. The
    // unreadable "many" falls back to 1438. A blank or empty station name falls back to the
    // default, but any other name is kept untrimmed.
    for (const Case& c : cases) {
        Project p;
        if (c.elements != "-")
            p.parGen(c.elements);
        GsdmlValues v = Read_Gsdml_Values(p.ws.ParGen_File);
        EXPECT_EQ(v.inputLength, c.in) << c.elements;
        EXPECT_EQ(v.outputLength, c.out) << c.elements;
        EXPECT_EQ(v.stationName, c.station) << c.elements;
    }
}

// The document as parsed back: every element (with its attribute names in
// order) and comment, one per line, indented by depth.
void outline(const pugi::xml_node& node, int depth, std::string& out)
{
    // Elements and comments each start a new line. Text content is instead appended to its
    // element's line as " = value", so leaf elements read as "Name = value".
    for (pugi::xml_node child : node.children()) {
        std::string line(size_t(2 * depth), ' ');
        if (child.type() == pugi::node_comment) {
            out += line + "#" + child.value() + "\n";
            continue;
        }
        if (child.type() == pugi::node_pcdata) {
            if (!out.empty() && out.back() == '\n')
                out.pop_back();
            out += std::string(" = ") + child.value() + "\n";
            continue;
        }
        // Only elements, comments and text are expected under the root. A processing instruction
        // or CDATA node fails the test but is skipped, so the outline continues.
        if (child.type() != pugi::node_element) {
            ADD_FAILURE() << "unexpected node in " << node.name();
            continue;
        }
        line += child.name();
        for (pugi::xml_attribute a : child.attributes())
            line += std::string(" ") + a.name();
        out += line + "\n";
        outline(child, depth + 1, out);
    }
}

// The expected outline of the default document, without the 40 Text lines that the test appends.
// The trailing blank inside each comment is part of the generated comment text and must match
// exactly.
const char* const kOutline = R"(# A fieldbus integration example. 
ISO15745Profile xmlns xmlns:xsi xsi:schemaLocation
  ProfileHeader
    ProfileIdentification = PROFINET Device Profile
    ProfileRevision = 1.00
    ProfileName = Device Profile for PROFINET Devices
    ProfileSource = PROFIBUS Nutzerorganisation e. V. (PNO)
    ProfileClassID = Device
    ISO15745Reference
      ISO15745Part = 4
      ISO15745Edition = 1
      ProfileTechnology = GSDML
  ProfileBody
    DeviceIdentity VendorID DeviceID
      InfoText TextId
      VendorName Value
    DeviceFunction
      Family MainFamily ProductFamily
    ApplicationProcess
      DeviceAccessPointList
        DeviceAccessPointItem PNIO_Version RequiredSchemaVersion ID PhysicalSlots ModuleIdentNumber MinDeviceInterval ImplementationType DNS_CompatibleName FixedInSlots ObjectUUID_LocalIndex MultipleWriteSupported MaxSupportedRecordSize ParameterizationSpeedupSupported PowerOnToCommReady DeviceAccessSupported SharedDeviceSupported CheckDeviceID_Allowed NameOfStationNotTransferable
          ModuleInfo
            Name TextId
            InfoText TextId
            VendorName Value
            OrderNumber Value
          SubslotList
            SubslotItem SubslotNumber TextId
            SubslotItem SubslotNumber TextId
            SubslotItem SubslotNumber TextId
            SubslotItem SubslotNumber TextId
          IOConfigData MaxInputLength MaxOutputLength MaxDataLength
          UseableModules
            ModuleItemRef ModuleItemTarget FixedInSlots
          VirtualSubmoduleList
            VirtualSubmoduleItem ID SubmoduleIdentNumber
              IOData IOPS_Length IOCS_Length
              ModuleInfo
                Name TextId
                InfoText TextId
          SystemDefinedSubmoduleList
            InterfaceSubmoduleItem ID SubmoduleIdentNumber SubslotNumber TextId SupportedRT_Classes SupportedProtocols SupportedMibs
              ApplicationRelations
                TimingProperties SendClock ReductionRatio
            PortSubmoduleItem ID SubmoduleIdentNumber SubslotNumber TextId MaxPortRxDelay MaxPortTxDelay
            PortSubmoduleItem ID SubmoduleIdentNumber SubslotNumber TextId MaxPortRxDelay MaxPortTxDelay
          # This element tells the engineering tool that the DAP supports fieldbus integration (slot clusters). 
          # FieldbusIntegrationSlots MaxSupported="127" Range="100..9999"/
      ModuleList
        # The "normal" module carrying the FAP. 
        ModuleItem ID ModuleIdentNumber
          ModuleInfo
            Name TextId
            InfoText TextId
            OrderNumber Value
          VirtualSubmoduleList
            VirtualSubmoduleItem ID SubmoduleIdentNumber
              IOData IOPS_Length IOCS_Length
                Input
                  DataItem DataType Length TextId
                Output
                  DataItem DataType Length TextId
              RecordDataList
                ParameterRecordDataItem Index Length
                  Name TextId
                  Const ByteOffset Data
                  Ref TextId Visible DataType ByteOffset BitOffset BitLength DefaultValue AllowedValues ValueItemTarget ID
                  MenuList
                    MenuItem ID
                      Name TextId
                      MenuRef MenuTarget
                    MenuItem ID
                      Name TextId
                      ParameterRef ParameterTarget
              ModuleInfo
                Name TextId
                InfoText TextId
      ValueList
        ValueItem ID
          Assignments
            Assign TextId Content
            Assign TextId Content
            Assign TextId Content
      CategoryList
        CategoryItem ID TextId
          InfoText TextId
        CategoryItem ID TextId
          InfoText TextId
      ExternalTextList
        PrimaryLanguage
)";

// Generates the document for the given values and parses it with comments and the declaration kept
// as nodes. The outline and the declaration check depend on that. Parse errors are reported with
// their byte offset.
struct Parsed {
    pugi::xml_document doc;
    std::string bytes;
    explicit Parsed(const GsdmlValues& v) : bytes(Gsdml_Document(v))
    {
        pugi::xml_parse_result r =
            doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_comments
                                                            | pugi::parse_declaration);
        EXPECT_TRUE(r) << r.description() << " at " << r.offset;
    }
    pugi::xml_node root() const { return doc.child("ISO15745Profile"); }
    // pugixml returns an empty node when a child is missing, so a broken path gives empty
    // attribute values and the assertion that follows fails, instead of a crash.
    pugi::xml_node dap() const
    {
        return root().child("ProfileBody").child("ApplicationProcess").child("DeviceAccessPointList")
            .child("DeviceAccessPointItem");
    }
    pugi::xml_node submodule() const
    {
        return root().child("ProfileBody").child("ApplicationProcess").child("ModuleList")
            .child("ModuleItem").child("VirtualSubmoduleList").child("VirtualSubmoduleItem");
    }
};

TEST(GsdmlExport, WellFormedAndInTheListedOrder)
{
    Parsed p(GsdmlValues{});
    // Byte-order mark, then the declaration on the first line.
    ASSERT_EQ(p.bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    EXPECT_EQ(p.doc.first_child().type(), pugi::node_declaration);

    std::string actual;
    // The declaration is skipped, so the outline starts at the top-level comment and the root
    // element.
    for (pugi::xml_node n = p.doc.first_child().next_sibling(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_comment) {
            actual += std::string("#") + n.value() + "\n";
        } else {
            actual += n.name();
            for (pugi::xml_attribute a : n.attributes())
                actual += std::string(" ") + a.name();
            actual += "\n";
            outline(n, 1, actual);
        }
    }
    std::string expected = kOutline;
    // 40 texts; the last three carry Value first.
    for (int i = 0; i < 40; ++i)
        expected += i < 37 ? "          Text TextId Value\n" : "          Text Value TextId\n";
    EXPECT_EQ(actual, expected);

    const pugi::xml_node root = p.root();
    EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.profibus.com/GSDML/2003/11/DeviceProfile");
    EXPECT_STREQ(root.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_STREQ(root.attribute("xsi:schemaLocation").value(),
                 "http://www.profibus.com/GSDML/2003/11/DeviceProfile "
                 "..\\xsd\\GSDML-DeviceProfile-v2.31.xsd");
    EXPECT_STREQ(root.child("ProfileHeader").child_value("ProfileSource"),
                 "PROFIBUS Nutzerorganisation e. V. (PNO)");
    const pugi::xml_node identity = root.child("ProfileBody").child("DeviceIdentity");
    EXPECT_STREQ(identity.attribute("VendorID").value(), "0x1F2C");
    EXPECT_STREQ(identity.attribute("DeviceID").value(), "0x0101");

    const pugi::xml_node io = p.dap().child("IOConfigData");
    EXPECT_STREQ(io.attribute("MaxInputLength").value(), "1440");
    EXPECT_STREQ(io.attribute("MaxOutputLength").value(), "1440");
    // MaxDataLength is the sum of the two maximum lengths, 1440 + 1440.
    EXPECT_STREQ(io.attribute("MaxDataLength").value(), "2880");

    // The text list, in order, with the trailing blank of one value kept.
    const pugi::xml_node texts =
        root.child("ProfileBody").child("ApplicationProcess").child("ExternalTextList").child("PrimaryLanguage");
    std::vector<std::string> ids;
    for (pugi::xml_node t : texts.children("Text"))
        ids.push_back(t.attribute("TextId").value());
    ASSERT_EQ(ids.size(), 40u);
    EXPECT_EQ(ids.front(), "IDT_INFO_Device");
    EXPECT_EQ(ids[20], "IDT_NAME_M_PB1");
    EXPECT_EQ(ids.back(), "IDT_ASSIGN_do_continue_counting");
    // The stored value keeps its trailing blank, so the writer must not trim text values.
    EXPECT_STREQ(texts.find_child_by_attribute("Text", "TextId", "IDT_NAME_M_PB1").attribute("Value").value(),
                 "ENOCEAN Device ");
}

TEST(GsdmlExport, LinesEndInCrLfAndAreIndentedByDepth)
{
    Parsed p(GsdmlValues{});
    // Skips the three-byte byte-order mark, so the first line starts at the declaration.
    const std::string body = p.bytes.substr(3);
    size_t start = 0;
    int depth = 0;
    int lines = 0;
    for (size_t end; (end = body.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = body.substr(start, end - start);
        ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        ++lines;
        // A line is closing when its first '<' starts "</". Depth drops before the indent check,
        // so a closing tag lines up with its opening tag.
        const bool closing = line.find("</") != std::string::npos && line.find("</") == line.find('<');
        if (closing)
            --depth;
        const size_t indent = line.find_first_not_of(' ');
        EXPECT_EQ(indent, size_t(2 * depth)) << line;
        // A line opens a level only if it has no declaration, comment, self-closing tag or closing
        // tag. An element opened and closed on one line therefore leaves the depth unchanged.
        const bool opening = !closing && line.find("<?") == std::string::npos
                             && line.find("<!--") == std::string::npos
                             && line.find("/>") == std::string::npos
                             && line.find("</") == std::string::npos;
        if (opening)
            ++depth;
    }
    // If the last line lacked CR LF, the loop would stop before it and `start` would stay short of
    // the end.
    EXPECT_EQ(start, body.size()) << "the last line ends with CR LF";
    EXPECT_EQ(depth, 0);
    EXPECT_GT(lines, 150);
}

TEST(GsdmlExport, CrossedLengthsAndNameOfStation)
{
    struct Case {
        GsdmlValues values;
        const char* input;
        const char* output;
        const char* station;
    } cases[] = {
        {{20, 100, "zedar-1"}, "20", "100", "zedar-1"},
        {{1438, 1438, "SERIAL"}, "1438", "1438", "SERIAL"},
        {{-1, 0, "a&b <c> \"d\"\te\nf"}, "-1", "0", "a&b <c> \"d\"\te\nf"},
    };
    for (const Case& c : cases) {
        Parsed p(c.values);
        const pugi::xml_node io = p.submodule().child("IOData");
        EXPECT_STREQ(io.child("Input").child("DataItem").attribute("Length").value(), c.input);
        EXPECT_STREQ(io.child("Output").child("DataItem").attribute("Length").value(), c.output);
        EXPECT_STREQ(p.dap().attribute("ImplementationType").value(), c.station);
        EXPECT_STREQ(p.dap().attribute("DNS_CompatibleName").value(), c.station);
        // IOConfigData stays fixed whatever the lengths.
        EXPECT_STREQ(p.dap().child("IOConfigData").attribute("MaxDataLength").value(), "2880");
    }
    // A character XML 1.0 cannot carry is refused instead of writing a file
    // no tool can read.
    EXPECT_THROW(Gsdml_Document({1, 1, std::string("a\x01z")}), Error);
}

TEST(GsdmlExport, StepWritesTheComposedNameInTheChosenFolder)
{
    // The overwrite prompt text is taken from the default message table, hence the load before any
    // export.
    shell::MessageTable messages;
    messages.Load_Default_Messages();
    Project p;
    p.parGen("<PROFINET_NB_IN>100</PROFINET_NB_IN><PROFINET_NB_OUT>20</PROFINET_NB_OUT>");
    const std::string name = Compose_Gsdml_Name("Line1", Gsdml_Fixed_Part_2(2021, 3, 9));
    const fs::path target = p.dir.path() / name;

    RecordingPrompter prompter;
    // With no path from the dialog (nullopt), the step writes nothing and returns an empty result.
    EXPECT_FALSE(PROFINET_XML(p.ws, name, std::nullopt, messages, prompter));
    // A different file name typed in the dialog is ignored; its folder counts.
    auto written = PROFINET_XML(p.ws, name, (p.dir.path() / "other.xml").string(), messages, prompter);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, target);
    EXPECT_FALSE(fs::exists(p.dir.path() / "other.xml"));
    EXPECT_TRUE(prompter.shown.empty());
    // Par_Gen sets IN 100 and OUT 20, so the written file carries input 20 and output 100. With no
    // station element, the name is "SERIAL".
    EXPECT_EQ(Read_All(target), Gsdml_Document({20, 100, "SERIAL"}));

    // An existing target always triggers one Yes/No prompt. No keeps "old" and returns no path,
    // while Yes replaces the file and returns it.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        Write_All(target, "old");
        RecordingPrompter ask;
        ask.answers = {answer};
        auto result = PROFINET_XML(p.ws, name, target.string(), messages, ask);
        ASSERT_EQ(ask.shown.size(), 1u);
        EXPECT_EQ(ask.shown[0].buttons, BoxButtons::YesNo);
        EXPECT_EQ(ask.shown[0].text, "File already exists! Do you want to overwrite the file?");
        EXPECT_EQ(result.has_value(), answer == Answer::Yes);
        EXPECT_EQ(Read_All(target) == "old", answer == Answer::No);
    }
}

TEST(GsdmlExport, FailuresLeaveTheOldFile)
{
    Project p;
    const fs::path target = p.dir.path() / "device.xml";
    Write_All(target, "old contents");
    // PROFINET_NB_IN is never closed, so the Par_Gen file is malformed and the export must throw
    // before touching the target.
    Write_All(p.ws.ParGen_File, "<Par_Gen><PROFINET_NB_IN>1</Par_Gen>");
    EXPECT_THROW(Export_Gsdml(p.ws, target), Error);
    EXPECT_EQ(Read_All(target), "old contents");
    p.parGen("<PROFINET_NB_IN>1</PROFINET_NB_IN>");
    {
        // The limit is scoped to this block, so the reads and the directory scan below run without
        // it.
        test::FileSizeLimit small(1000);
        try {
            Export_Gsdml(p.ws, target);
            ADD_FAILURE() << "the failed write was not reported";
        } catch (const Error& e) {
            // find(...) == 0 requires the message to start with this text, not just contain it.
            EXPECT_EQ(std::string(e.what()).find("Cannot write the file"), 0u) << e.what();
        }
    }
    EXPECT_EQ(Read_All(target), "old contents");
    // The Plant project folder is a directory and is not counted, so exactly one regular file
    // means only device.xml is left and no partial temporary file remains.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(p.dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file left";
}

} // namespace
} // namespace fabrello::fieldbus
