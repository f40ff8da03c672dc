/*
 * Tests how a TDevList of EnOcean devices is written to and read from XML. EnOcean_Xml_Text
 * produces the exact text, Save_Configuration writes it to a path, Load_Configuration fills a list
 * and returns an EnOceanLoadReport, and Cancel_Devices_List empties a list. The helpers Var, Eep,
 * Device_Xml and Doc build objects or XML snippets, so each test spells out only what differs from
 * the defaults. The tests cover byte-for-byte round trips against a fixture, report text naming
 * where reading stopped, lenient parsing, failed saves that leave the old file in place, and
 * owner-only permissions on saved files.
 */
#include "enocean/EnOceanFile.h"

#include "base/Error.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace fabrello::enocean;
using fabrello::test::Fixtures_Dir;
using fabrello::test::Read_All;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Builds a heap-owned variable with all six fields set, in the same order the writer emits them as
// attributes (CaseInd, Data, BitOffs, BitSize, Position, BitStart), ready to push into an EEP's
// VariableList.
std::unique_ptr<TVarEnOcean> Var(int32_t caseIndex, const std::string& data, int32_t offs, int32_t size,
                                 int32_t position, int32_t bitStart)
{
    auto v = std::make_unique<TVarEnOcean>();
    v->FCaseIndex = caseIndex;
    v->FData = data;
    v->FBitOffs = offs;
    v->FBitSize = size;
    v->FPosition = position;
    v->FBitStart = bitStart;
    return v;
}

// Builds an RORG/FUNC/TYPE entry whose VariableList starts empty; tests push it onto a device's
// UnidirectionalList or SmartACKList, or add variables through Var.
std::unique_ptr<TRorFunTyp> Eep(int32_t r, int32_t f, int32_t t)
{
    auto e = std::make_unique<TRorFunTyp>();
    e->FRorgNum = r;
    e->FFuncNum = f;
    e->FTypeNum = t;
    return e;
}

// The attribute text a default-constructed device is written with after its Id, as the second
// device in WritesTheExactFileForm shows; Device_Xml reuses it so hand-built devices carry every
// attribute the reader requires.
const std::string kDeviceAttrs =
    R"(Secure_Type="0" Key="" RollCode="" RollCodeAlg="0" RollCodeTx="0" CMACAlg="0" DataCript="0" PTM="0")";

// The element name is a parameter so the load test can check that an element named Sensor is still
// read as a device; body goes between the tags unchanged.
std::string Device_Xml(const std::string& name, const std::string& id, const std::string& body = "")
{
    return "<" + name + " Id=\"" + id + "\" " + kDeviceAttrs + ">" + body + "</" + name + ">";
}

// Adds the EnOcean and DevicesList wrappers and the trailing version comment, matching what
// Save_Configuration writes, so tests only supply device elements.
std::string Doc(const std::string& devices)
{
    return "<EnOcean><DevicesList>" + devices + "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->";
}

} // namespace

// Pins the whole text: every device writes UnidirectionalList, SmartACKList and Remote even when
// they are empty, and an EEP without variables still writes a self-closing VariablesList.
TEST(EnOceanFile, WritesTheExactFileForm)
{
    TDevList list;
    auto d = std::make_unique<TDevice_EnOcean>();
    d->FId = "0x0180A3F1";
    d->FSecure_Type = 0;
    d->FKey = "still kept";   // hidden by secure type 0, but written
    d->FRollCode = "00FF";
    d->FRollCodeAlg = 2;
    d->FRollCodeTx = 1;
    d->FCMACAlg = 2;
    // A negative DataCript is written with its sign, so the writer must format signed integers.
    d->FDataCript = -3;
    d->FPTM = 1;
    auto e = Eep(246, 2, 1);
    e->VariableList.push_back(Var(1, "R1", 0, 3, 10, 0));
    d->UnidirectionalList.push_back(std::move(e));
    d->SmartACKList.push_back(Eep(210, 9, 1)); // an EEP without variables
    list.push_back(std::move(d));
    // A default device must come out as Id "0" followed by kDeviceAttrs, which the expected string
    // relies on.
    list.push_back(std::make_unique<TDevice_EnOcean>()); // a device without EEPs

    EXPECT_EQ(EnOcean_Xml_Text(list),
              "<EnOcean><DevicesList>"
              "<Device Id=\"0x0180A3F1\" Secure_Type=\"0\" Key=\"still kept\" RollCode=\"00FF\" RollCodeAlg=\"2\" "
              "RollCodeTx=\"1\" CMACAlg=\"2\" DataCript=\"-3\" PTM=\"1\">"
              "<UnidirectionalList><RorgFuncType RorgNum=\"246\" FuncNum=\"2\" TypeNum=\"1\"><VariablesList>"
              "<Variable CaseInd=\"1\" Data=\"R1\" BitOffs=\"0\" BitSize=\"3\" Position=\"10\" BitStart=\"0\"/>"
              "</VariablesList></RorgFuncType></UnidirectionalList>"
              "<SmartACKList><RorgFuncType RorgNum=\"210\" FuncNum=\"9\" TypeNum=\"1\"><VariablesList/></RorgFuncType>"
              "</SmartACKList><Remote/></Device>"
              "<Device Id=\"0\" " + kDeviceAttrs + "><UnidirectionalList/><SmartACKList/><Remote/></Device>"
              "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->");
}

// A missing file is not an error: the report stays Complete with empty text, and saving the empty
// list writes DevicesList as a self-closing element.
TEST(EnOceanFile, NoFileLoadsNothingAndSavesAnEmptyList)
{
    TempDir dir;
    TDevList list;
    EnOceanLoadReport report = Load_Configuration(list, dir / "EnOcean.xml");
    EXPECT_TRUE(report.Complete);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(report.Text(), "");
    Save_Configuration(list, dir / "EnOcean.xml");
    EXPECT_EQ(Read_All(dir / "EnOcean.xml"), "<EnOcean><DevicesList/></EnOcean><!--SW_VERSION = 1.000-->");
}

// Loads the fixture, saves it, reloads that save and saves again; both saves must equal the
// fixture byte for byte. Any change to attribute order, escaping or number formatting in the
// writer breaks this test.
TEST(EnOceanFile, RichFileSurvivesSaveLoadSaveByteForByte)
{
    const auto fixture = Fixtures_Dir() / "enocean" / "rich" / "EnOcean.xml";
    TDevList list;
    EnOceanLoadReport report = Load_Configuration(list, fixture);
    ASSERT_TRUE(report.Complete) << report.Text();
    // The spot checks below index devices 0 to 2, so the fixture must hold exactly three.
    ASSERT_EQ(list.size(), 3u);

    // Spot checks of what was read: typed ID text, both lists, order, escapes, extremes.
    const TDevice_EnOcean& d0 = *list[0];
    EXPECT_EQ(d0.FId, "0x0180A3F1");
    EXPECT_EQ(d0.FSecure_Type, 2);
    EXPECT_EQ(d0.FKey, "0123456789ABCDEF");
    EXPECT_EQ(d0.FPTM, 1);
    ASSERT_EQ(d0.UnidirectionalList.size(), 2u);
    EXPECT_EQ(d0.UnidirectionalList[0]->FRorgNum, 246);
    ASSERT_EQ(d0.UnidirectionalList[0]->VariableList.size(), 2u);
    EXPECT_EQ(d0.UnidirectionalList[0]->VariableList[1]->FData, "EB");
    EXPECT_EQ(d0.UnidirectionalList[0]->VariableList[1]->FBitStart, 5);
    EXPECT_TRUE(d0.UnidirectionalList[1]->VariableList.empty());
    ASSERT_EQ(d0.SmartACKList.size(), 1u);
    EXPECT_EQ(d0.SmartACKList[0]->FFuncNum, 9);
    const TDevice_EnOcean& d1 = *list[1];
    // The ampersand and angle brackets come back decoded after reading and must be escaped again
    // on writing for the byte comparison to hold.
    EXPECT_EQ(d1.FKey, "keep & <this>");
    EXPECT_EQ(d1.UnidirectionalList[0]->VariableList[0]->FPosition, -1);
    EXPECT_EQ(d1.UnidirectionalList[0]->VariableList[1]->FData, "T\"1");
    // 2147483647 is the largest int32_t, so Position is read without losing range at the top.
    EXPECT_EQ(d1.UnidirectionalList[0]->VariableList[1]->FPosition, 2147483647);
    // The Id is kept as text: "4294967296" does not fit in 32 bits yet loads, so the reader does
    // no range check on it.
    EXPECT_EQ(list[2]->FId, "4294967296");

    TempDir dir;
    Save_Configuration(list, dir / "first.xml");
    TDevList again;
    ASSERT_TRUE(Load_Configuration(again, dir / "first.xml").Complete);
    Save_Configuration(again, dir / "second.xml");
    // Both saves are compared against the fixture itself, not only against each other, so a writer
    // that drifts the same way twice still fails.
    EXPECT_EQ(Read_All(dir / "first.xml"), Read_All(fixture));
    EXPECT_EQ(Read_All(dir / "second.xml"), Read_All(fixture));
}

// Each case writes a file, loads it, and checks the device count, Devices_Read, Complete, and that
// the report text contains every expected piece. Reading stops at the first device it cannot read
// and keeps the devices before it.
TEST(EnOceanFile, LoadStopsAtWhatItCannotReadAndSaysWhere)
{
    const std::string eepNoVars = R"(<UnidirectionalList><RorgFuncType RorgNum="246" FuncNum="2" TypeNum="1"/>)"
                                  R"(</UnidirectionalList>)";
    const std::string eepBadVar =
        R"(<SmartACKList><RorgFuncType RorgNum="246" FuncNum="2" TypeNum="1"><VariablesList>)"
        R"(<Variable CaseInd="0" Data="R1" BitOffs="0" BitSize="3" Position="1" BitStart="0"/>)"
        R"(<Variable CaseInd="0" Data="EB" BitOffs="3" BitSize="one" Position="2" BitStart="0"/>)"
        R"(</VariablesList></RorgFuncType></SmartACKList>)";
    // A device that has every required attribute except PTM.
    const std::string noPtm = R"(<Device Id="0x02" Secure_Type="0" Key="" RollCode="" RollCodeAlg="0" )"
                              R"(RollCodeTx="0" CMACAlg="0" DataCript="0"/>)";
    struct Case {
        const char* name;
        std::string xml;
        size_t devices;
        std::vector<std::string> problem; // pieces the report must hold; empty: complete
    };
    // For example, in the first case device 1 is read and device 2 lacks PTM. The list then holds
    // 1 device, Devices_Read is 1, and the text names device 2, its Id and the one device read
    // before it; device 3 is never reached. When the very first device fails, zero devices are
    // kept and the report says no device could be read.
    const std::vector<Case> cases = {
        {"second device without PTM",
         Doc(Device_Xml("Device", "0x01") + noPtm + Device_Xml("Device", "0x03")), 1,
         {"Device 2", "Id \"0x02\"", "attribute PTM is missing", "the 1 device before it was read"}},
        {"element of another name is a device", Doc(Device_Xml("Device", "1") + Device_Xml("Sensor", "2")), 2, {}},
        {"comment between devices",
         Doc(Device_Xml("Device", "1") + "<!-- hand edit -->" + Device_Xml("Device", "2")), 1,
         {"Device 2", "a comment stands where a device element is expected"}},
        {"text between devices", Doc(Device_Xml("Device", "1") + "stray" + Device_Xml("Device", "2")), 1,
         {"Device 2", "a text"}},
        {"EEP entry without VariablesList",
         Doc(Device_Xml("Device", "1") + Device_Xml("Device", "2", eepNoVars)), 1,
         {"Device 2", "UnidirectionalList entry 1 (element RorgFuncType)", "element VariablesList is missing"}},
        {"variable attribute not a number", Doc(Device_Xml("Device", "1", eepBadVar)), 0,
         {"Device 1", "SmartACKList entry 1", "variable 2 (element Variable)", "BitSize is not a number (\"one\")",
          "No device could be read"}},
        {"first device without Id", Doc(R"(<Device Secure_Type="0"/>)"), 0, {"Device 1 (element Device)",
                                                                            "attribute Id is missing"}},
        {"not XML", "<EnOcean><DevicesList>", 0, {"not valid XML"}},
        {"another root element", "<Other/>", 0, {"no EnOcean element"}},
        {"no DevicesList", "<EnOcean/>", 0, {"no DevicesList element"}},
        {"indented file with declaration",
         "<?xml version=\"1.0\"?>\n<EnOcean>\n  <DevicesList>\n    " + Device_Xml("Device", "7")
             + "\n  </DevicesList>\n</EnOcean>\n<!--SW_VERSION = 1.000-->\n",
         1, {}},
    };
    // Each case gets a fresh TempDir, so no file carries over from an earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Write_All(dir / "EnOcean.xml", c.xml);
        TDevList list;
        EnOceanLoadReport report = Load_Configuration(list, dir / "EnOcean.xml");
        EXPECT_EQ(list.size(), c.devices);
        // Devices_Read must agree with the list size in every case, including zero.
        EXPECT_EQ(report.Devices_Read, int(c.devices));
        // Complete must be true exactly when the case expects no problem pieces.
        EXPECT_EQ(report.Complete, c.problem.empty()) << report.Text();
        // Each piece is matched as a substring, so the wording around the pieces may change
        // without failing the test.
        for (const auto& piece : c.problem)
            EXPECT_NE(report.Text().find(piece), std::string::npos) << "missing '" << piece << "' in: "
                                                                    << report.Text();
    }
}

TEST(EnOceanFile, ReaderIsLenientWhereNothingIsLost)
{
    // Hexadecimal and signed numbers by the shared integer rules, comments inside
    // an EEP list or a variable list, and content in Remote do not stop the load.
    TempDir dir;
    // The Id "$FF" is kept as written; RorgNum "0xF6" must read as 246 and FuncNum "+2" as 2; the
    // variable element named Var is accepted; and the RorgFuncType inside Remote is not loaded, so
    // RemoteList stays empty.
    Write_All(dir / "EnOcean.xml",
              Doc(Device_Xml("Device", "$FF",
                             R"(<UnidirectionalList><!-- note --><RorgFuncType RorgNum="0xF6" FuncNum="+2" TypeNum="1">)"
                             R"(<VariablesList><!-- x --><Var CaseInd="1" Data="R1" BitOffs="0" BitSize="3" )"
                             R"(Position="-5" BitStart="0"/></VariablesList></RorgFuncType></UnidirectionalList>)"
                             R"(<Remote><RorgFuncType/></Remote>)")));
    TDevList list;
    EnOceanLoadReport report = Load_Configuration(list, dir / "EnOcean.xml");
    ASSERT_TRUE(report.Complete) << report.Text();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->FId, "$FF");
    ASSERT_EQ(list[0]->UnidirectionalList.size(), 1u);
    EXPECT_EQ(list[0]->UnidirectionalList[0]->FRorgNum, 246);
    EXPECT_EQ(list[0]->UnidirectionalList[0]->FFuncNum, 2);
    ASSERT_EQ(list[0]->UnidirectionalList[0]->VariableList.size(), 1u);
    EXPECT_EQ(list[0]->UnidirectionalList[0]->VariableList[0]->FPosition, -5);
    EXPECT_TRUE(list[0]->RemoteList.empty());
}

// Save failures must throw fabrello::Error naming the target path, and a save that fails part-way
// must leave the old file's content untouched with no other file left behind.
TEST(EnOceanFile, FailedSaveLeavesThePreviousFileAndSaysWhy)
{
    TempDir dir;
    TDevList list;
    list.push_back(std::make_unique<TDevice_EnOcean>());
    // The Id alone is 2000 characters, twice the 1000-byte limit set below, so the write must fail
    // in the middle of the file.
    list.back()->FId = std::string(2000, '1'); // more than the file-size limit below

    // Faults that no permission can lift, so the test means the same as root:
    // a folder that is not there, a file standing where the folder should be,
    // and a write that runs into the file-size limit half-way.
    Write_All(dir / "plain", "a file");
    // The first target fails because its folder does not exist; the second because "plain" is a
    // file, not a folder.
    for (const auto& target : {dir / "missing" / "EnOcean.xml", dir / "plain" / "EnOcean.xml"}) {
        try {
            Save_Configuration(list, target);
            // Reached only when Save_Configuration returned without throwing.
            ADD_FAILURE() << "saved to " << target;
        } catch (const fabrello::Error& e) {
            // The error text must contain the full target path.
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
        }
    }

    Write_All(dir / "EnOcean.xml", "old");
    {
        // The limit object exists only in this block around the failing save.
        fabrello::test::FileSizeLimit small(1000);
        EXPECT_THROW(Save_Configuration(list, dir / "EnOcean.xml"), fabrello::Error);
    }
    // The earlier content "old" must still be there after the failed save.
    EXPECT_EQ(Read_All(dir / "EnOcean.xml"), "old");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    // The folder may hold only these two entries, so any temporary file the save used must be gone
    // after the failure.
    EXPECT_EQ(left, (std::vector<std::string>{"EnOcean.xml", "plain"})) << "no temporary file left";
}

// The devices own EEPs that own variables, so emptying the list has to release nested objects at
// all three levels.
TEST(EnOceanFile, CancelDevicesListEmptiesTheList)
{
    TDevList list;
    for (int i = 0; i < 3; ++i) {
        auto d = std::make_unique<TDevice_EnOcean>();
        d->UnidirectionalList.push_back(Eep(1, 2, 3));
        d->UnidirectionalList.back()->VariableList.push_back(Var(0, "X", 0, 1, 0, 0));
        list.push_back(std::move(d));
    }
    Cancel_Devices_List(list);
    EXPECT_TRUE(list.empty());
}

namespace {

// The file carries the devices' security keys.
TEST(EnOceanFile, SavedFileIsReadableAndWritableByItsOwnerOnly)
{
    // An existing file starts at mode 0644 and a new file is created; after saving, both must end
    // at 0600.
    TempDir dir;
    Write_All(dir / "EnOcean.xml", "<EnOcean/>");
    // Starting from 0644 shows the save does not keep an existing file's permissions.
    std::filesystem::permissions(dir / "EnOcean.xml", std::filesystem::perms(0644));
    TDevList list;
    ASSERT_NO_THROW(Save_Configuration(list, dir / "EnOcean.xml"));
    ASSERT_NO_THROW(Save_Configuration(list, dir / "New.xml"));
    for (const char* name : {"EnOcean.xml", "New.xml"})
        EXPECT_EQ(std::filesystem::status(dir / name).permissions(), std::filesystem::perms(0600)) << name;
}

} // namespace
